#include "NumberKit.h"
#include <cmath>
#include <limits>
#include <string>

namespace NumberKit {

double Val(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string digits;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        digits += char(text[i++].unicode());
    bool any = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        digits += char(text[i++].unicode());
        any = true;
    }
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            digits += char(text[i++].unicode());
            any = true;
        }
    }
    if (!any)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exp += char(text[j++].unicode());
        bool expDigits = false;
        while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
            exp += char(text[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            digits += exp;
    }
    const double v = std::strtod(digits.c_str(), nullptr);
    return std::isfinite(v) ? v : (v > 0 ? std::numeric_limits<double>::max()
                                         : std::numeric_limits<double>::lowest());
}

int32_t RealToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

int32_t IntVal(const QString& text)
{
    return RealToInt(Val(text));
}

QString FormatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    const double r = std::round(value);
    constexpr double limit = 9.0e18;
    if (r >= limit || r <= -limit)
        return QString::number(r, 'f', 0);
    const long long whole = static_cast<long long>(r);
    return QString::number(whole);
}

}
