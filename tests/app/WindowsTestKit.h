// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows a user meets, each opened over a main window of a small labelled document, for
// the tests that look at all of them (dark palettes, interface fonts).
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "appkit/Pictures.h"
#include "controls/QZListBox.h"
#include "controls/QZToolbar.h"
#include "help/AboutWindow.h"
#include "help/HelpWindow.h"
#include "help/QZAboutBoxKit.h"
#include "listwindow/EditLabelsWindow.h"
#include "listwindow/InfoWindow.h"
#include "listwindow/LabelRemoveWindow.h"
#include "printing/PrintWindow.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <string>

namespace WindowsTestKit {

using namespace AppTestKit;

// Only the body is returned, with no header in front; DocumentBuilder::bytes() is what adds
// Header(). The items go in as 1003, 1001, 1002, so their order in the list is not their ref
// order. Item 1003 carries label 1003, the "Errands" label added after the two standard ones. Item
// 1001 also gets a memo, a completed date and priority 2. Item 1002 keeps label 0. Both lastrefnum
// values therefore come out as 1003.
inline QByteArray Labelled()
{
    return DocumentBuilder()
        .title(QStringLiteral("Looks"))
        .item(DocumentItem(1003, QStringLiteral("Post the parcel"))
                  .label(1003)
                  .created(QStringLiteral("2010-9-29")))
        .item(DocumentItem(1001, QStringLiteral("Buy stamps for the letters"))
                  .label(1001)
                  .memo(QStringLiteral("A memo"))
                  .created(QStringLiteral("2010-9-29"))
                  .completed(QStringLiteral("2010-9-30"))
                  .priority(2)
                  .locpriority(2))
        .item(DocumentItem(1002, QStringLiteral("Call Anna")).priority(1).locpriority(1))
        .standardLabels()
        .label(QStringLiteral("Errands"), 1003, QStringLiteral("&h00F0E6C8"))
        .body();
}

// Builds a failure message such as: QLabel title "Done". The class name comes from the
// meta-object, so a subclass shows its own name, not QWidget's.
inline std::string Describe(const QWidget* control, const QString& text)
{
    return (control->metaObject()->className() + QStringLiteral(" ") + control->objectName()
            + QStringLiteral(" \"") + text + QStringLiteral("\""))
        .toStdString();
}

inline QString ButtonText(const QAbstractButton* button)
{
    // Every '&' is removed, so a mnemonic marker does not count against the text: "&Print"
    // compares as "Print".
    return button->text().remove(QLatin1Char('&'));
}

// One row of the table of windows that the look tests run over; name is what test output shows for
// the row.
struct WindowCase {
    const char* name;
    // Opens the window over the main window w.
    std::function<QWidget*(BasicListWindow* w)> open;
};

// Google Test calls this to print a parameter, so a failing case is named by its name alone and
// not by the bytes of its std::function.
inline void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

inline QWidget* OpenSheet(BasicListWindow* w)
{
    // The sheet is parented to the main window and deleted when closed. It is given the main
    // window's document before DoEditLabels runs on it.
    auto* sheet = new EditLabelsWindow(w);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->Document = w->Document;
    sheet->DoEditLabels();
    return sheet;
}

// Seven windows in all. "main" hands back the main window itself. "info" and "help" come from
// calls to InfoWindow and HelpWindow. The others are created or fetched here and shown.
inline const WindowCase kWindows[] = {
    {"main", [](BasicListWindow* w) -> QWidget* { return w; }},
    {"info",
     [](BasicListWindow* w) -> QWidget* {
         // Row 0 is selected before the info window is set up on the object at index 0, so the
         // window and the list's selection agree.
         w->MainList->SetListIndex(0);
         class InfoWindow* info = InfoWindow(App()->Preferences.get());
         info->setup(w->MainList->getObjectAtIndex(0), w->MainList);
         return info;
     }},
    {"print",
     [](BasicListWindow* w) -> QWidget* {
         auto* print = new PrintWindow(w, App()->Preferences.get());
         print->setAttribute(Qt::WA_DeleteOnClose);
         // Made non-modal so the main window under it still takes input while both are open.
         print->setWindowModality(Qt::NonModal);
         print->show();
         return print;
     }},
    {"labels", &OpenSheet},
    {"removelabel",
     [](BasicListWindow* w) -> QWidget* {
         // The dialog comes from Instance(w), not from new, and is shown non-modal like the print
         // window.
         LabelRemoveWindow* dialog = LabelRemoveWindow::Instance(w);
         dialog->setWindowModality(Qt::NonModal);
         dialog->show();
         return dialog;
     }},
    {"help", [](BasicListWindow*) -> QWidget* { return HelpWindow(App()->Preferences.get()); }},
    {"about",
     [](BasicListWindow*) -> QWidget* {
         QZAboutBoxKit::QZAboutShowStandardAbout(Pictures::iconPic(), QStringLiteral("Tavlin"),
                                                 App::CopyrightText());
         return QZAboutBoxKit::QZAboutBoxWindow();
     }},
};

// A fixture for tests that change the application's palette or font: whatever the test set is put
// back afterwards, so it cannot leak into the next test.
class LookTest : public AppTest {
protected:
    void SetUp() override
    {
        // Saved before AppTest::SetUp runs, so the value kept is the one from before this test.
        mPalette = QApplication::palette();
        mFont = QApplication::font();
        AppTest::SetUp();
    }

    void TearDown() override
    {
        // The base teardown runs first and the saved palette and font are restored after it.
        AppTest::TearDown();
        QApplication::setPalette(mPalette);
        QApplication::setFont(mFont);
    }

    // Opens Labelled() as "looks.tavlin" and then the case's window over it. It returns null if
    // the document did not open, or if the case gave no window.
    QWidget* open(const WindowCase& c)
    {
        BasicListWindow* w = openDocument(QStringLiteral("looks.tavlin"), Labelled());
        if (!w)
            return nullptr;
        QWidget* window = c.open(w);
        if (window) {
            window->show();
            // Pending events are handled here, after show(), so the window's show and layout work
            // is done before the test looks at it.
            QCoreApplication::processEvents();
        }
        return window;
    }

    QPalette mPalette;
    QFont mFont;
};

}
