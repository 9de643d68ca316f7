// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/InfoWindow.h"

#include "TestKit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

// What the info window's fields keep of the texts typed into them.
namespace {

const QString kTitle = QStringLiteral("title");
const QString kMemo = QStringLiteral("memo");

class InfoWindowTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        item = std::make_shared<HTMLTag>();
        info = InfoWindow();
    }
    void TearDown() override
    {
        if (info)
            info->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    HTMLTag::Ptr item;
    QPointer<class InfoWindow> info;
};

}

// Given a title far longer than a line edit keeps by default, when the user adds to its end,
// then the whole title is kept with the addition.
TEST_F(InfoWindowTextTest, ATitleOfAnyLengthIsKeptWhole)
{
    for (int length : {32767, 32768, 40000, 100000}) {
        SCOPED_TRACE(length);
        const QString title = QString(length - 3, u'x') + QStringLiteral("end");
        item->SetValue(kTitle, title);
        info->setup(item, nullptr);
        EXPECT_EQ(info->EditTitle->text().size(), length);
        info->EditTitle->setFocus();
        info->EditTitle->end(false);
        QTest::keyClicks(info->EditTitle, QStringLiteral("!"));
        const QString stored = item->GetValue(kTitle, QString());
        EXPECT_EQ(stored.size(), length + 1);
        EXPECT_TRUE(stored == title + QStringLiteral("!")) << "the title changed beyond the key";
    }
}

// Given a memo, when the user breaks a line in any way the memo field offers, then the item
// keeps the break as a carriage return, the document's form of a line break.
TEST_F(InfoWindowTextTest, EveryLineBreakTypedIntoTheMemoIsStoredAsACarriageReturn)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Return", Qt::NoModifier},
        {"Shift+Return", Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->SetValue(kMemo, QStringLiteral("one"));
        info->setup(item, nullptr);
        info->EditMemo->setFocus();
        info->EditMemo->moveCursor(QTextCursor::End);
        QTest::keyClick(info->EditMemo, Qt::Key_Return, c.modifiers);
        QTest::keyClicks(info->EditMemo, QStringLiteral("two"));
        EXPECT_EQ(item->GetValue(kMemo, QString()), QStringLiteral("one\rtwo"));
    }
}

TEST(InfoWindowMemoForm, ParagraphAndLineSeparatorsAreCarriageReturnsInTheItem)
{
    const QChar paragraph(QChar::ParagraphSeparator);
    const QChar line(QChar::LineSeparator);
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a") + paragraph + QStringLiteral("b"), QStringLiteral("a\rb")},
        {QStringLiteral("a") + line + QStringLiteral("b"), QStringLiteral("a\rb")},
        {QStringLiteral("a") + line + paragraph + QStringLiteral("b\nc\r\nd"),
         QStringLiteral("a\r\rb\rc\rd")},
    };
    for (const auto& [field, stored] : cases)
        EXPECT_EQ(InfoWindow::MemoForItem(field), stored);
}

// Given a title or memo of megabytes, when the item is shown, then each field holds only a part
// of it (laying out all of it would freeze the window for minutes) and cannot be edited, so that
// the shown part can never be written back over the whole; the item keeps every character.
TEST_F(InfoWindowTextTest, AHugeTextShowsInPartAndIsNeverCut)
{
    const QString huge = QStringLiteral("A very long text ").repeated(120000); // 2 MB
    struct Case {
        const char* name;
        const QString& key;
    };
    const Case cases[] = {{"title", kTitle}, {"memo", kMemo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item = std::make_shared<HTMLTag>();
        item->SetValue(c.key, huge);
        info->setup(item, nullptr);
        const bool title = c.key == kTitle;
        const qsizetype shown =
            title ? info->EditTitle->text().size() : info->EditMemo->document()->characterCount();
        EXPECT_LE(shown, InfoWindow::kLongestEditableText + 2);
        EXPECT_TRUE(title ? info->EditTitle->isReadOnly() : info->EditMemo->isReadOnly());
        QWidget* field = title ? static_cast<QWidget*>(info->EditTitle) : info->EditMemo;
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("typed"));
        info->close();
        EXPECT_TRUE(item->GetValue(c.key, QString()) == huge) << "the stored text changed";
        info = InfoWindow();
    }

    // The next item of ordinary length is editable again.
    item = std::make_shared<HTMLTag>();
    item->SetValue(kTitle, QStringLiteral("Short"));
    info->setup(item, nullptr);
    EXPECT_FALSE(info->EditTitle->isReadOnly());
    EXPECT_FALSE(info->EditMemo->isReadOnly());
}

// Given a title or memo just around the length a field holds whole, when the item is shown,
// then the window tells which is which from the start it reads: one that fits is shown whole
// and editable, a longer one in part and read-only, also where a character pair or the
// memo's line ends fall at the limit.
TEST_F(InfoWindowTextTest, TextsAroundTheFieldsLimitAreToldApart)
{
    const qsizetype limit = InfoWindow::kLongestEditableText;
    const QString pair = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        const QString& key;
        QString text;
        bool inPart;
    };
    const Case cases[] = {
        {"title at the limit", kTitle, QString(limit, u'x'), false},
        {"title one over", kTitle, QString(limit + 1, u'x'), true},
        {"title ending in a pair one over", kTitle, QString(limit - 1, u'x') + pair, true},
        {"title ending in a pair two over", kTitle, QString(limit, u'x') + pair, true},
        {"memo of line ends at the limit", kMemo, QStringLiteral("\r\n").repeated(limit), false},
        {"memo of line ends one over", kMemo, QStringLiteral("\r\n").repeated(limit + 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item = std::make_shared<HTMLTag>();
        item->SetValue(c.key, c.text);
        info->setup(item, nullptr);
        const bool title = c.key == kTitle;
        EXPECT_EQ(title ? info->EditTitle->isReadOnly() : info->EditMemo->isReadOnly(), c.inPart);
        if (!c.inPart) {
            EXPECT_TRUE(title ? info->EditTitle->text() == c.text
                              : info->EditMemo->toPlainText() == InfoWindow::MemoForField(c.text));
        }
        EXPECT_TRUE(item->GetValue(c.key, QString()) == c.text);
    }
}
