#include "AppTestKit.h"

#include "listwindow/InfoWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QWindow>

using namespace AppTestKit;

// Where the keys go while the user searches or picks a view: the keyboard stays where the user
// put it, whatever the list and the info window do meanwhile.
namespace {

const QByteArray kList =
    "<document_properties label=\"0\" title=\"Keys\" completed=\"false\">"
    "<list lastrefnum=\"1003\">"
    "<listitem refnum=\"1001\" title=\"Swiss chard\" label=\"1002\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\" priority=\"0\" locpriority=\"0\">"
    "<listitem refnum=\"1002\" title=\"Dentist\" label=\"1001\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\" priority=\"1\" locpriority=\"0\">"
    "<listitem refnum=\"1003\" title=\"Charcoal\" label=\"1002\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\" priority=\"2\" locpriority=\"1\">"
    "</list>"
    "<labels lastrefnum=\"1002\">"
    "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
    "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
    "</labels>";

class KeyboardStaysTest : public AppTest {
protected:
    BasicListWindow* open()
    {
        w = openDocument(QStringLiteral("keys.tavlin"), kList);
        EXPECT_NE(w, nullptr);
        if (w) {
            activate(w);
            w->MainList->setFocus();
        }
        return w;
    }
    QLineEdit* field() const { return w->SelectLabel->lineEdit(); }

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

    QSignalSpy searched(w->ReloadTimer, &QTimer::timeout);
    for (QChar c : QStringLiteral("char")) {
        SCOPED_TRACE(QString(c).toStdString());
        type(QString(c));
        // The list reloads before the next key.
        ASSERT_TRUE(searched.wait(5000));
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_FALSE(w->MainList->IsEditing());
    }
    press(Qt::Key_Return);
    EXPECT_EQ(w->SelectLabel->currentText(), QStringLiteral("char"));
    EXPECT_EQ(Rows(w->MainList), (QStringList{"Swiss chard", "Charcoal", ""}));
    EXPECT_EQ(titles(), (QStringList{"Swiss chard", "Dentist", "Charcoal"})) << "no item was made";
    EXPECT_TRUE(field()->hasFocus());
    // The info window followed the list: the reload left no row selected.
    EXPECT_EQ(info->shownItem(), nullptr);
}

// Given the info window open, when the list reloads while the user types in another window's
// field, then that field keeps the keyboard.
TEST_F(KeyboardStaysTest, AReloadLeavesTheKeyboardWhereItIs)
{
    ASSERT_TRUE(open());
    w->MainList->SetListIndex(0);
    w->DoGetInfo();
    ASSERT_NE(OpenInfoWindow(), nullptr);
    activate(w);
    w->SelectLabel->setFocus();
    for (int selected : {0, -1}) {
        SCOPED_TRACE(selected);
        w->MainList->SetListIndex(selected);
        w->SelectLabel->setFocus();
        ASSERT_TRUE(field()->hasFocus());
        w->MainList->reload();
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->SelectLabel));
    }
}
