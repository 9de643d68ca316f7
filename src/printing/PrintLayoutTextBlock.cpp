// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintLayoutTextBlock.h"

#include "TavlinPrintLayout.h"

#include "framework/ContrastKit.h"
#include "framework/NumberKit.h"
#include "framework/ShownText.h"
#include "framework/TextKit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

// Memos keep carriage returns; every kind of line end breaks the line.
QString layoutText(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    out.replace(QLatin1Char('\r'), QChar::LineSeparator);
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

QString familyFor(const QString& fontName)
{
    if (fontName.isEmpty() || TextKit::EqualsCI(fontName, QStringLiteral("System")))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return fontName;
}

}

int32_t PrintLayoutTextBlock::effectiveSize() const
{
    return TextSize + TextSizeOffset;
}

PrintLayoutTextBlock::Metrics PrintLayoutTextBlock::MetricsOf(const QFont& font)
{
    const QFontMetricsF fm(font);
    Metrics m;
    m.font = font;
    // Text lines stand a whole number of units apart (the layout rounds each line up).
    m.textHeight = qCeil(fm.lineSpacing());
    m.textAscent = qRound(fm.ascent());
    return m;
}

const PrintLayoutTextBlock::Metrics& PrintLayoutTextBlock::FontMetricsFor(const QString& fontName,
                                                                          int32_t size, bool bold)
{
    // Kept for the life of the process on purpose: fonts must not be torn down after the
    // application object has gone.
    static auto* cache = new QHash<QString, Metrics>();
    // Every block of a list asks for the same few fonts, one after another: the last answer
    // is checked first, without making a key. (Only the last pointer is kept, and it is
    // replaced whenever an insertion may move the hash's values.)
    static struct {
        QString name;
        int32_t size = 0;
        bool bold = false;
        const Metrics* metrics = nullptr;
    } last;
    if (last.metrics && last.size == size && last.bold == bold && last.name == fontName)
        return *last.metrics;
    const QString key = fontName.toLower() + QLatin1Char('\n') + QString::number(size)
        + (bold ? QLatin1Char('b') : QLatin1Char('r'));
    auto it = cache->constFind(key);
    if (it != cache->constEnd()) {
        last = {fontName, size, bold, &it.value()};
        return it.value();
    }

    QFont font(familyFor(fontName));
    // A pixel size is a size in the painter's units, which are points on every surface.
    font.setPixelSize(qMax(1, size));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    const Metrics& made = cache->insert(key, MetricsOf(font)).value();
    last = {fontName, size, bold, &made};
    return made;
}

const PrintLayoutTextBlock::Metrics& PrintLayoutTextBlock::resolve()
{
    const Metrics& m = FontMetricsFor(TextFont, effectiveSize(), Bold);
    if (Alignment == 0)
        Alignment = 1;
    if (AlignMargin)
        LeftMargin = AlignMargin->LeftMargin;
    if (LeftMargin == -1)
        LeftMargin = 2 * m.textHeight;
    return m;
}

PrintLayoutTextBlock::LineBox PrintLayoutTextBlock::lineBox(const Metrics& m,
                                                            int32_t maxWidth) const
{
    LineBox box;
    box.left = LeftMargin;
    box.wrapWidth = double(maxWidth) - LeftMargin - 10;
    switch (Alignment) {
    case 1:
        break;
    case 2: {
        // A text longer than can show on a line is wider than it: its start tells as much.
        const double w = QFontMetricsF(m.font).horizontalAdvance(
            ShownText::Prefix(Text, ShownText::CharsFor(maxWidth)));
        const double edge = LeftMargin + maxWidth / 2.0 - w / 2.0;
        // Wider than the line: drawn as left-aligned text.
        if (edge >= 0) {
            box.left = NumberKit::RealToInt(edge);
            box.wrapWidth = double(maxWidth) - LeftMargin + 10;
        }
        break;
    }
    case 3:
        box.align = Qt::AlignRight;
        break;
    default:
        box.draw = false;
        break;
    }
    return box;
}

double PrintLayoutTextBlock::breakLines(QTextLayout& layout, const LineBox& box, double reach)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setAlignment(box.align);
    layout.setTextOption(option);
    // A column that has not been sized yet asks with no width at all; one character per line
    // still ends.
    const double wrap = qMax(1.0, box.wrapWidth);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(wrap);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (reach >= 0 && y > reach)
            break;
    }
    layout.endLayout();
    return y;
}

double PrintLayoutTextBlock::layOut(QTextLayout& layout, const LineBox& box) const
{
    // No page is taller than this: lines below it never print, so a text of megabytes is
    // broken into lines only as far as here, from as much of its start as that takes.
    constexpr double reach = TavlinPrintLayout::kPageHeight;
    for (qsizetype chars = 8192;; chars *= 4) {
        const bool whole = Text.size() <= chars;
        layout.setText(layoutText(whole ? Text : ShownText::Prefix(Text, chars)));
        const double height = breakLines(layout, box, reach);
        if (whole)
            return height;
        // Start enough when its lines pass the page and the last of them ends before the
        // cut: every line then ends where the whole text's would.
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        if (height > reach && last.textStart() + last.textLength() < layout.text().size())
            return height;
    }
}

void PrintLayoutTextBlock::measure(int32_t& width, int32_t& height, int32_t maxWidth)
{
    const Metrics& m = resolve();
    MeasureCache& c = mCache;
    if (c.valid && c.size == effectiveSize() && c.bold == Bold && c.maxWidth == maxWidth
        && c.leftMargin == LeftMargin && c.alignment == Alignment && c.font == TextFont
        && c.text == Text) {
        width = c.width;
        height = c.height;
        return;
    }

    QTextLayout layout(QString(), m.font);
    const double linesHeight = layOut(layout, lineBox(m, maxWidth));
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = qMax(widest, layout.lineAt(i).naturalTextWidth());

    width = qCeil(widest);
    // The lines plus the gap Paint leaves above the first one (its baseline lies one line
    // height below the top).
    height = qCeil(linesHeight) + (m.textHeight - m.textAscent);
    c = MeasureCache{true,      TextFont, effectiveSize(), Bold,  maxWidth, LeftMargin,
                     Alignment, Text,     width,           height};
}

void PrintLayoutTextBlock::Paint(QPainter& g, int32_t x, int32_t y, int32_t maxWidth, int32_t room)
{
    const Metrics& m = resolve();
    g.setFont(m.font);
    // A pale label colour would not read on the paper: its text takes a darker shade of it.
    g.setPen(SuppressColor ? QColor(Qt::black)
                           : ContrastKit::DarkenedToRead(QColor(Qt::white), TextColor));
    const LineBox box = lineBox(m, maxWidth);
    if (!box.draw)
        return;

    QTextLayout layout(QString(), m.font);
    layOut(layout, box);
    const QPointF origin(x + box.left, y + (m.textHeight - m.textAscent));
    if (room < 0) {
        layout.draw(&g, origin);
        return;
    }
    // A block cut at the bottom ends with its last whole line.
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (origin.y() - y + line.y() + line.ascent() + line.descent() > room)
            break;
        line.draw(&g, origin);
    }
}
