// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberKit.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberKit {

// Reads and writes numbers the same way under any process locale. Val scans the leading number by
// hand into an ASCII copy for from_chars and settles overflow itself; RealToInt clamps a real into
// the 32-bit range, IntVal chains them, and FormatNumber rounds to a whole number.
double Val(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    const auto isDigit = [&](qsizetype at) {
        return at < n && text[at].unicode() >= '0' && text[at].unicode() <= '9';
    };
    // The number is copied as plain ASCII and read by from_chars, which ignores the process
    // locale (strtod would stop at the "." under a locale with a decimal comma).
    std::string digits;
    // The decimal exponent of the leading digit, to tell an overflow from an underflow.
    long long magnitude = -1;
    bool leading = true;
    // Each digit from the first nonzero one raises magnitude: "123" ends at 2, while "0.005" keeps
    // -1 here and the fraction loop lowers it to -3.
    while (isDigit(i)) {
        const char c = char(text[i++].unicode());
        leading = leading && c == '0';
        if (!leading)
            ++magnitude;
        digits += c;
    }
    bool any = !digits.empty();
    if (i < n && text[i] == u'.') {
        digits += '.';
        ++i;
        while (isDigit(i)) {
            const char c = char(text[i++].unicode());
            if (leading && c != '0')
                leading = false;
            else if (leading)
                --magnitude;
            digits += c;
            any = true;
        }
    }
    if (!any)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exp = "e";
        long long expValue = 0;
        bool expNegative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            exp += char(text[j++].unicode());
        }
        bool expDigits = false;
        while (isDigit(j)) {
            // The cap at 2^40 keeps the running value from overflowing and is still far beyond any
            // exponent a double can hold.
            expValue = std::min(expValue * 10 + (text[j].unicode() - '0'), 1LL << 40);
            exp += char(text[j++].unicode());
            expDigits = true;
        }
        // An "e" with no digits after it stays out of the copy, so "5e+" reads as 5.
        if (expDigits) {
            digits += exp;
            magnitude += expNegative ? -expValue : expValue;
        }
    }
    double v = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    (void)end;
    // The sign of magnitude chooses the result: "1e400" (magnitude 400) gives the largest double,
    // "1e-400" gives 0.
    if (error == std::errc::result_out_of_range)
        v = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    else if (!std::isfinite(v))
        v = std::numeric_limits<double>::max();
    return negative ? -v : v;
}

int32_t RealToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are exact in a double; infinities land in these clamps.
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
    // Near 9.22e18 a long long can no longer hold the value, so larger ones are printed from the
    // double with no decimals.
    constexpr double limit = 9.0e18;
    if (r >= limit || r <= -limit)
        return QString::number(r, 'f', 0);
    // Through the integer, -0.0 (from -0.4) prints as "0", not "-0".
    const long long whole = static_cast<long long>(r);
    return QString::number(whole);
}

}
