// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents for tests and benchmarks, written by the program's own writer: a fluent builder of
// the root, its items and its labels. Fixtures whose bytes are the point (damaged files, odd
// forms) append them raw with rawList()/rawLabels() or are written as bytes outright.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// One item record. A field not set gets what the tests' documents have always used (no label,
// empty memo, created 2010-3-7, open, priority and local priority 0); without() leaves a field
// out altogether.
class DocumentItem {
public:
    DocumentItem(int ref, QString title);

    DocumentItem& label(int ref);
    DocumentItem& label(const QString& ref);
    DocumentItem& memo(const QString& text);
    DocumentItem& created(const QString& date);
    DocumentItem& completed(const QString& date);
    DocumentItem& priority(int n);
    DocumentItem& locpriority(int n);
    // Another attribute, written after the usual ones.
    DocumentItem& value(const QString& key, const QString& text);
    // Leaves the attribute out of the record.
    DocumentItem& without(const QString& key);

    int ref() const { return mRef; }
    // The record's attributes in the order the program writes them.
    QList<QPair<QString, QString>> attributes() const;

private:
    int mRef;
    QList<QPair<QString, QString>> mValues;
};

class DocumentBuilder {
public:
    DocumentBuilder();

    // The root: its title, its label filter ("0": all), whether completed items are shown
    // (not written unless set) and any other attribute, written in the order they are set.
    DocumentBuilder& title(const QString& text);
    DocumentBuilder& filter(int label);
    DocumentBuilder& filter(const QString& label);
    DocumentBuilder& showCompleted(bool shown);
    DocumentBuilder& rootValue(const QString& key, const QString& text);
    // Attributes written as given at the end of the root's start tag.
    DocumentBuilder& rawRootAttributes(const QByteArray& bytes);

    DocumentBuilder& item(const DocumentItem& record);
    DocumentBuilder& items(const QList<DocumentItem>& records);
    // Items start from 1000 when not given.
    DocumentBuilder& lastItemRef(int ref);

    DocumentBuilder& label(const QString& title, int ref, const QString& color);
    // Personal To-Do (1001) and Shopping (1002), as a first start writes them.
    DocumentBuilder& standardLabels();
    DocumentBuilder& lastLabelRef(int ref);

    // Exact bytes in place of the written list or labels container.
    DocumentBuilder& rawList(const QByteArray& bytes);
    DocumentBuilder& rawLabels(const QByteArray& bytes);

    // The document after its header, as the tests' openDocument() takes it.
    QByteArray body() const;
    // The list container alone, with its items.
    QByteArray listBytes() const;
    // The whole file.
    QByteArray bytes() const;
    // Writes bytes() to the file; false on failure.
    bool write(const QString& path) const;

    // The file header: the signature padded with blanks to 128 bytes.
    static QByteArray Header();
    // The default document exactly as a first start writes it.
    static QByteArray DefaultDocument();

private:
    QByteArray labelsBytes() const;

    QList<QPair<QString, QString>> mRoot;
    QByteArray mRawRoot;
    QList<DocumentItem> mItems;
    std::optional<int> mLastItemRef;
    struct Label {
        QString title;
        int ref;
        QString color;
    };
    QList<Label> mLabels;
    std::optional<int> mLastLabelRef;
    std::optional<QByteArray> mRawList;
    std::optional<QByteArray> mRawLabels;
};
