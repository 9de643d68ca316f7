// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "TestKit.h"
#include "document/HTMLTag.h"
#include "document/LabelListItem.h"
#include "printing/PrintComposition.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Items, labels and PDF read-back for the printing tests.
namespace PrintTestKit {

// A listitem record with a title, a memo and a label reference ("0" for none).
HTMLTag::Ptr Item(const QString& title, const QString& memo = QString(),
                  const QString& label = QStringLiteral("0"));
// A label wrapper of that reference number and colour.
LabelListItem::Ptr Label(int32_t refNum, const QColor& color);
// Rows 0, 1, 2 ... in the given order.
PrintComposition::RowStore Rows(const QList<HTMLTag::Ptr>& items);
// n items "Item 0" ... "Item n-1", without memos or labels.
PrintComposition::RowStore NumberedRows(int n);

// The composition's pages printed to a PDF file (the printer's default paper); false when
// printing failed.
bool PrintToPdf(const PrintComposition& composition, const QString& path);
// pdfinfo's page count; -1 when it could not be read.
int PdfPageCount(const QString& path);
// pdftotext of one page (1 first), or of the whole file for page 0. With a crop rectangle
// in points of the page, only the text inside it.
QString PdfText(const QString& path, int page = 0, const QRectF& crop = QRectF());
// The words pdftotext finds on one page (1 first), with their boxes in points of the page.
struct WordBox {
    QString text;
    QRectF box;
};
QList<WordBox> PdfWords(const QString& path, int page);
// One page rendered by pdftoppm at 72 dpi (one pixel a point).
QImage PdfPage(const QString& path, int page);
// The printable area's top-left, in points of the PDF page (where page coordinates start).
QPointF PdfOrigin();

// Pixels with a clear hue (not black, grey or white) in the image.
int ColouredPixels(const QImage& image);
// Pixels near the given colour.
int PixelsNear(const QImage& image, const QColor& color, int tolerance = 40);

}
