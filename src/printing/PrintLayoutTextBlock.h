// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

class QPainter;
class QTextLayout;

// One paragraph of a printed page: a text in one font, size, weight and colour, indented by a
// left margin and wrapped at the width it is given. Lengths are points; a font of size n is n
// units high on any surface, so a page measured here prints at the same size everywhere.
class PrintLayoutTextBlock {
public:
    // The metrics of one print font, whole points as positions are.
    struct Metrics {
        QFont font;
        int32_t textHeight = 0; // line height
        int32_t textAscent = 0;
    };

    // Needs its height within maxWidth (and sets width, the widest line). Resolves Alignment 0
    // and an automatic LeftMargin first.
    void measure(int32_t& width, int32_t& height, int32_t maxWidth);
    // Draws the block with its top at y within maxWidth from x; leaves its font and colour
    // on the painter. Draws the very lines measure counted; with a room (>= 0), only the
    // lines that fit whole within room below y.
    void Paint(QPainter& g, int32_t x, int32_t y, int32_t maxWidth, int32_t room = -1);

    // Resolves Alignment 0 and an automatic LeftMargin now, as the first measure would.
    void resolveIndent() { resolve(); }

    // The font a block of that name, size and weight is measured and drawn in ("System" and
    // the empty name give the system font). Cached; GUI thread only.
    static const Metrics& FontMetricsFor(const QString& fontName, int32_t size, bool bold);
    // The metrics of the font a painter holds (as Paint left it).
    static Metrics MetricsOf(const QFont& font);

    QString TextFont;
    int32_t TextSize = 0;
    bool Bold = false;
    // 1 left-aligned, 2 centred, 3 right-aligned; 0 reads as 1.
    int32_t Alignment = 0;
    QString Text;
    // Indent from the block's x; -1: twice the line height, fixed at the first use.
    int32_t LeftMargin = 0;
    QString identifier;
    // The block whose LeftMargin this one takes (an item's memo takes its title's). Not owned.
    PrintLayoutTextBlock* AlignMargin = nullptr;
    int32_t TextSizeOffset = 0;
    QColor TextColor = Qt::black;
    // Draws black whatever TextColor holds.
    bool SuppressColor = false;

private:
    // Where the lines go within maxWidth from 0, and the width they wrap at.
    struct LineBox {
        bool draw = true;
        double left = 0;
        double wrapWidth = 0;
        Qt::Alignment align = Qt::AlignLeft;
    };

    const Metrics& resolve();
    LineBox lineBox(const Metrics& m, int32_t maxWidth) const;
    // Breaks the layout's text into lines at the wrap width, with reach >= 0 only until a
    // line starts below reach; answers the height the lines take.
    static double breakLines(QTextLayout& layout, const LineBox& box, double reach = -1);
    // Lays the text out into layout: all of it, or for a text taller than a page the lines
    // from its start down past the page's bottom (made from as much of its start as they
    // need); answers the height the lines take.
    double layOut(QTextLayout& layout, const LineBox& box) const;
    int32_t effectiveSize() const;

    // The last measure, reused while nothing it depends on changed.
    struct MeasureCache {
        bool valid = false;
        QString font;
        int32_t size = 0;
        bool bold = false;
        int32_t maxWidth = 0;
        int32_t leftMargin = 0;
        int32_t alignment = 0;
        QString text;
        int32_t width = 0;
        int32_t height = 0;
    } mCache;
};
