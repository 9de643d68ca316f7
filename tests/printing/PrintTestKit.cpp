// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintTestKit.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PrintTestKit {

// Builds a listitem tag with title, memo and label values, the shape a row of the composition
// uses.
HTMLTag::Ptr Item(const QString& title, const QString& memo, const QString& label)
{
    auto item = std::make_shared<HTMLTag>();
    item->SetTagName(QStringLiteral("listitem"));
    item->SetValue(QStringLiteral("title"), title);
    item->SetValue(QStringLiteral("memo"), memo);
    item->SetValue(QStringLiteral("label"), label);
    return item;
}

// Wraps a fresh labelitem tag in a LabelListItem with the given reference number and colour.
LabelListItem::Ptr Label(int32_t refNum, const QColor& color)
{
    auto tag = std::make_shared<HTMLTag>();
    tag->SetTagName(QStringLiteral("labelitem"));
    auto label = std::make_shared<LabelListItem>();
    label->setTag(tag);
    label->setRefNum(refNum);
    label->setColor(color);
    return label;
}

// Rows are keyed 0..n-1 in list order.
PrintComposition::RowStore Rows(const QList<HTMLTag::Ptr>& items)
{
    PrintComposition::RowStore rows;
    for (int i = 0; i < items.size(); ++i)
        rows.insert(i, items.at(i));
    return rows;
}

PrintComposition::RowStore NumberedRows(int n)
{
    PrintComposition::RowStore rows;
    // Only the title is given, "Item 0", "Item 1" and so on; memo and label take Item's defaults.
    for (int i = 0; i < n; ++i)
        rows.insert(i, Item(QStringLiteral("Item %1").arg(i)));
    return rows;
}

bool PrintToPdf(const PrintComposition& composition, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Succeeds only when printing reports success and the PDF file exists afterwards.
    return composition.print(printer) && QFileInfo::exists(path);
}

namespace {
// Returns the program's standard output. It returns an empty string if the program cannot start,
// runs past 60 seconds, crashes, or exits non-zero, so callers see every failure as empty output.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
}

int PdfPageCount(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const auto m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    // Returns -1 when the "Pages:" line is missing, which includes any pdfinfo failure.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& path, int page, const QRectF& crop)
{
    QStringList args;
    // A page of 0 or less leaves out -f and -l, so all pages are extracted.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // A null crop means no cropping. The crop's coordinates are rounded to whole numbers for
    // pdftotext.
    if (!crop.isNull())
        args << QStringLiteral("-x") << QString::number(qRound(crop.x())) << QStringLiteral("-y")
             << QString::number(qRound(crop.y())) << QStringLiteral("-W")
             << QString::number(qRound(crop.width())) << QStringLiteral("-H")
             << QString::number(qRound(crop.height()));
    // The "-" output argument sends the text to standard output, which run returns.
    args << QStringLiteral("-raw") << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QList<WordBox> PdfWords(const QString& path, int page)
{
    const QString html =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    QList<WordBox> words;
    // Matches each word element of the -bbox output. For example, `<word xMin="10.5" yMin="20"
    // xMax="30" yMax="32">Milk</word>` gives "Milk" with the rectangle (10.5,20)-(30,32). Entities
    // in the word are kept as written.
    auto it =
        QRegularExpression(QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" "
                                          "xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"))
            .globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        words.append({m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

QImage PdfPage(const QString& path, int page)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point. -singlefile names the output prefix + ".png" with no page
    // suffix.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
         QStringLiteral("-png"), path, prefix});
    // The image is loaded before the temporary directory is deleted on return. If pdftoppm failed,
    // the QImage is null.
    return QImage(prefix + QStringLiteral(".png"));
}

QPointF PdfOrigin()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The top-left corner of a default high-resolution PDF printer's paintable area, in points.
    return printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
}

int ColouredPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The spread between the largest and smallest channel. For example, (200,0,0) has
            // spread 200 and counts, while (128,128,140) has spread 12 and does not, so black,
            // white and greys never count.
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 40)
                ++n;
        }
    }
    return n;
}

int PixelsNear(const QImage& image, const QColor& color, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only when every channel is within the tolerance of the target
            // colour's channel.
            if (std::abs(c.red() - color.red()) <= tolerance
                && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

}
