// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A paint device that records what is drawn on it instead of drawing it (the texts handed to
// the text layout, the shapes' bounds) and a style that records the texts it is asked to
// measure: what a widget lays out shows here, however long it takes.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTextItem>
#include <algorithm>
#include <vector>

// paintEngine hands out the member engine, so a QPainter begun on this device sends its drawing
// into texts and shapes. Nothing clears them; they build up over every paint until the caller
// empties them.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at; // baseline start in device coordinates
    };

    explicit TextRecorder(QSize size) : mSize(size), mEngine(this) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &mEngine; }

    std::vector<Text> texts;
    std::vector<QRectF> shapes; // device coordinates

    // Counts UTF-16 code units; 0 when nothing was drawn.
    qsizetype longestText() const
    {
        qsizetype n = 0;
        for (const Text& t : texts)
            n = qMax(n, t.text.size());
        return n;
    }
    // The texts drawn with their baseline between top and bottom, joined left to right.
    QString textBetween(double top, double bottom) const
    {
        std::vector<Text> row;
        for (const Text& t : texts)
            if (t.at.y() >= top && t.at.y() < bottom)
                row.push_back(t);
        std::sort(row.begin(), row.end(),
                  [](const Text& a, const Text& b) { return a.at.x() < b.at.x(); });
        QString out;
        for (const Text& t : row)
            out += t.text;
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return mSize.width();
        case PdmHeight:
            return mSize.height();
        case PdmWidthMM:
            // The size in millimetres at 96 dots per inch, truncated. For example, 960 pixels
            // gives 960 * 254 / 960 = 254 mm.
            return mSize.width() * 254 / 960;
        case PdmHeightMM:
            return mSize.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The ratio is 1, so this is just the scale factor as an int.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(AllFeatures), mDevice(device) {}
        // Beginning and ending always succeed. The state is ignored because each draw reads the
        // painter's transform when it happens.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // p is in the painter's logical coordinates. The combined transform maps it to device
            // coordinates, as Text::at holds them.
            mDevice->texts.push_back({item.text(), painter()->combinedTransform().map(p)});
        }
        void drawPath(const QPainterPath& path) override
        {
            // Only the bounds are kept. Under a rotation, mapRect gives the upright rectangle that
            // encloses the mapped one.
            mDevice->shapes.push_back(painter()->combinedTransform().mapRect(path.boundingRect()));
        }
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                mDevice->shapes.push_back(painter()->combinedTransform().mapRect(rects[i]));
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                mDevice->shapes.push_back(painter()->combinedTransform().mapRect(QRectF(rects[i])));
        }
        // Lines, polygons, ellipses, pixmaps and images are dropped, so they never show in shapes.
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawEllipse(const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override
        {
        }

    private:
        TextRecorder* mDevice;
    };

    QSize mSize;
    mutable Engine mEngine;
};

// Records the longest item text the style is asked to lay out or draw.
class ItemTextRecordingStyle : public QProxyStyle {
public:
    // mutable because the style's overrides are const.
    mutable qsizetype longest = 0;

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override
    {
        note(option);
        return QProxyStyle::subElementRect(element, option, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        note(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        note(option);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    void note(const QStyleOption* option) const
    {
        // Only view item options count, by their text's UTF-16 length; other options are ignored.
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
            longest = qMax(longest, item->text.size());
    }
};
