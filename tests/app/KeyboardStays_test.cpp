// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "listwindow/InfoWindow.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWindow>

using namespace AppTestKit;

// Where the keys go while the user searches or picks a view: the keyboard stays where the user
// put it, whatever the list and the info window do meanwhile.
namespace {

QByteArray listDocument()
{
    return DocumentBuilder()
        .title(QStringLiteral("Keys"))
        .showCompleted(false)
        .item(DocumentItem(1001, QStringLiteral("Swiss chard")).label(1002))
        .item(DocumentItem(1002, QStringLiteral("Dentist")).label(1001).priority(1))
        .item(DocumentItem(1003, QStringLiteral("Charcoal")).label(1002).priority(2).locpriority(1))
        .standardLabels()
        .body();
}

class KeyboardStaysTest : public AppTest {
protected:
    BasicListWindow* open()
    {
        w = openDocument(QStringLiteral("keys.tavlin"), listDocument());
        EXPECT_NE(w, nullptr);
        if (w) {
            activate(w);
            w->MainList->setFocus();
        }
        return w;
    }
    QLineEdit* field() const { return w->Filter().SelectLabel->lineEdit(); }

    // A key as the window system delivers it: to whatever has the keyboard in the window.
    void type(const QString& keys) const
    {
        for (QChar c : keys)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
    }
    void press(Qt::Key key) const { QTest::keyClick(w->windowHandle(), key); }

    QStringList titles() const
    {
        QStringList all;
        for (const HTMLTag::Ptr& t : w->Document->getTavlinItemsForLabel(0, true))
            all << t->GetValue(QStringLiteral("title"), QString());
        return all;
    }

    BasicListWindow* w = nullptr;
};

}

// Given an item shown in the info window, when the user goes back to the main window and types
// a search slowly enough for the list to reload after every key, then every key reaches the
// field, Return searches, and no item is made from the keys.
TEST_F(KeyboardStaysTest, ASearchTypedSlowlyWithTheInfoWindowOpenStaysInTheField)
{
    ASSERT_TRUE(open());
    w->MainList->SetListIndex(0);
    ASSERT_TRUE(trigger("FileGetInfo"));
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->EditTitle->text(), QStringLiteral("Swiss chard"));
    activate(w);
    ASSERT_TRUE(trigger("EditFind"));
    ASSERT_TRUE(field()->hasFocus());

    QSignalSpy searched(w->Filter().ReloadTimer, &QTimer::timeout);
    qsizetype typed = 0;
    for (QChar c : QStringLiteral("char")) {
        SCOPED_TRACE(QString(c).toStdString());
        type(QString(c));
        ++typed;
        // The list reloads before the next key. On a busy machine the timer may already have
        // fired while the key was delivered, so count rather than wait for a new signal.
        ASSERT_TRUE(TestKit::waitUntil([&] { return searched.count() >= typed; }));
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_FALSE(w->MainList->IsEditing());
    }
    press(Qt::Key_Return);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("char"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Swiss chard", "Charcoal", ""}));
    EXPECT_EQ(titles(), (QStringList{"Swiss chard", "Dentist", "Charcoal"})) << "no item was made";
    EXPECT_TRUE(field()->hasFocus());
    // The reload left no row selected, but the info window keeps the item it shows.
    EXPECT_EQ(info->EditTitle->text(), QStringLiteral("Swiss chard"));
    EXPECT_TRUE(info->EditTitle->isEnabled());
}

// Given the info window open, when the list reloads while the user types in another window's
// field, then that field keeps the keyboard.
TEST_F(KeyboardStaysTest, AReloadLeavesTheKeyboardWhereItIs)
{
    ASSERT_TRUE(open());
    w->MainList->SetListIndex(0);
    w->Commands().DoGetInfo();
    ASSERT_NE(OpenInfoWindow(), nullptr);
    activate(w);
    w->Filter().SelectLabel->setFocus();
    for (int selected : {0, -1}) {
        SCOPED_TRACE(selected);
        w->MainList->SetListIndex(selected);
        w->Filter().SelectLabel->setFocus();
        ASSERT_TRUE(field()->hasFocus());
        w->MainList->reload();
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->Filter().SelectLabel));
    }
}

// Given the "Show:" field, when the user chooses a label from its popup (with the mouse or the
// keys), then the list has the keyboard: typing starts an item under that label, and the field
// keeps the label's name.
TEST_F(KeyboardStaysTest, ChoosingALabelFromThePopupGivesTheListTheKeyboard)
{
    using Choose = std::function<void(QAbstractItemView * popup, const QModelIndex& row)>;
    struct Way {
        const char* name;
        int startRow;
        Choose choose;
    };
    const Choose keys = [](QAbstractItemView* popup, const QModelIndex& row) {
        popup->setCurrentIndex(row);
        QTest::keyClick(popup, Qt::Key_Return);
    };
    const Way ways[] = {
        {"mouse", 0,
         [](QAbstractItemView* popup, const QModelIndex& row) {
             popup->setCurrentIndex(row);
             const QPoint at = popup->visualRect(row).center();
             // The popup takes no release until a double click's time after it opened.
             ASSERT_TRUE(TestKit::waitUntil([&] {
                 return (QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at),
                         !popup->isVisible());
             }));
         }},
        {"keys", 0, keys},
        {"keys, the label already shown", 2, keys},
    };
    ASSERT_TRUE(open());
    const char* items[] = {"Eggs", "Flour", "Milk"};
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        w->Filter().SelectLabel->setCurrentIndex(way.startRow);
        activate(w);
        ASSERT_TRUE(trigger("EditFind"));
        w->Filter().SelectLabel->showPopup();
        QAbstractItemView* popup = w->Filter().SelectLabel->view();
        ASSERT_TRUE(TestKit::waitUntil([&] { return popup->isVisible(); }));
        ASSERT_TRUE(popup->isVisible());
        way.choose(popup, popup->model()->index(2, 0));
        ASSERT_FALSE(popup->isVisible());
        // The keyboard comes back to the window once the closed popup has let go of it.
        QCoreApplication::processEvents();
        activate(w);
        EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
        EXPECT_EQ(w->Document->GetValue("label", ""), QStringLiteral("1002"));
        EXPECT_TRUE(w->MainList->hasFocus());

        type(QString::fromLatin1(items[n]));
        press(Qt::Key_Return);
        EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"))
            << "no search";
        const HTMLTag::Ptr made = w->MainList->getObjectAtIndex(w->MainList->ListCount() - 2);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetValue("title", ""), QString::fromLatin1(items[n]));
        EXPECT_EQ(made->GetValue("label", ""), QStringLiteral("1002"));
        ++n;
    }
}

// Stepping through the rows with the arrow keys in the field keeps the keyboard there, so the
// next arrow key goes on stepping.
TEST_F(KeyboardStaysTest, ArrowKeysInTheFieldKeepTheKeyboardThere)
{
    ASSERT_TRUE(open());
    activate(w);
    ASSERT_TRUE(trigger("EditFind"));
    press(Qt::Key_Down);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Personal To-Do"));
    EXPECT_TRUE(field()->hasFocus());
    press(Qt::Key_Down);
    EXPECT_EQ(w->Filter().SelectLabel->currentText(), QStringLiteral("Shopping"));
    EXPECT_TRUE(field()->hasFocus());
}
