// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentBuilder.h"
#include "TestKit.h"

#include "document/TavlinPortableFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The tests' documents are the program's own: what the builder writes loads, and is written
// back byte for byte.
TEST(DocumentBuilderTest, WhatItBuildsLoadsAndIsWrittenBackUnchanged)
{
    // Each case gets its own file name inside the temporary directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        DocumentBuilder document;
    } cases[] = {
        {"default", DocumentBuilder().standardLabels()},
        {"items",
         DocumentBuilder()
             .title(QStringLiteral("Errands \"& more\""))
             .filter(1002)
             .showCompleted(true)
             .item(DocumentItem(1001, QStringLiteral("<b>Milk</b>"))
                       .label(1002)
                       .memo(QStringLiteral("two\rlines")))
             .item(DocumentItem(1003, QStringLiteral("Dentist"))
                       .completed(QStringLiteral("2010-3-8"))
                       .priority(1))
             .item(DocumentItem(1002, QString())
                       .without(QStringLiteral("title"))
                       .value(QStringLiteral("x"), QStringLiteral("y")))
             .lastItemRef(1010)
             .standardLabels()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".tavlin"));
        // The round trip runs three ways: the file on disk matches bytes(), then the loaded
        // document writes back those same bytes.
        ASSERT_TRUE(c.document.write(file));
        EXPECT_EQ(TestKit::readBytes(file), c.document.bytes());
        TavlinPortableFormat doc;
        ASSERT_TRUE(doc.initWithFile(file));
        EXPECT_EQ(doc.documentBytes(), c.document.bytes());
    }
}

TEST(DocumentBuilderTest, FieldsReadBackAsSet)
{
    TavlinPortableFormat doc;
    // ParseDocument reads the body text directly, without a file.
    doc.ParseDocument(QString::fromUtf8(
        DocumentBuilder()
            .title(QStringLiteral("Home"))
            .item(DocumentItem(1001, QStringLiteral("A \"quoted\" <title>"))
                      .label(1001)
                      .memo(QStringLiteral("one\rtwo"))
                      .priority(3)
                      .locpriority(2))
            .label(QStringLiteral("Salt & Pepper"), 1001, QStringLiteral("&h00FABEBE"))
            .body()));
    EXPECT_EQ(doc.GetValue(QStringLiteral("title"), QString()), QStringLiteral("Home"));
    const auto items = doc.getTavlinItemsForLabel(0, true);
    // Label 0 with true returns the one item built here.
    ASSERT_EQ(items.size(), 1);
    const auto& item = items.front();
    // Quotes and angle brackets in a value come back unescaped.
    EXPECT_EQ(item->GetValue(QStringLiteral("title"), QString()),
              QStringLiteral("A \"quoted\" <title>"));
    EXPECT_EQ(item->GetValue(QStringLiteral("memo"), QString()), QStringLiteral("one\rtwo"));
    EXPECT_EQ(item->GetValue(QStringLiteral("priority"), QString()), QStringLiteral("3"));
    EXPECT_EQ(item->GetValue(QStringLiteral("locpriority"), QString()), QStringLiteral("2"));
    // created is never set on this item, yet it reads 2010-3-7: the builder writes that value on
    // its own.
    EXPECT_EQ(item->GetValue(QStringLiteral("created"), QString()), QStringLiteral("2010-3-7"));
}
