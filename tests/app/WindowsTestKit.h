// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows a user meets, each opened over a main window of a small labelled document, for
// the tests that look at all of them (dark palettes, interface fonts).
#include "AppTestKit.h"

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

inline const QByteArray kLabelled =
    "<document_properties label=\"0\" title=\"Looks\">"
    "<list lastrefnum=\"1003\">"
    "<listitem refnum=\"1003\" title=\"Post the parcel\" label=\"1003\" memo=\"\" "
    "created=\"2010-9-29\" completed=\"\" priority=\"0\" locpriority=\"0\">"
    "<listitem refnum=\"1001\" title=\"Buy stamps for the letters\" label=\"1001\" memo=\"A memo\" "
    "created=\"2010-9-29\" completed=\"2010-9-30\" priority=\"2\" locpriority=\"2\">"
    "<listitem refnum=\"1002\" title=\"Call Anna\" label=\"0\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\" priority=\"1\" locpriority=\"1\">"
    "</list><labels lastrefnum=\"1003\">"
    "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
    "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
    "<labelitem title=\"Errands\" refnum=\"1003\" color=\"&h00F0E6C8\">"
    "</labels>";

inline std::string Describe(const QWidget* control, const QString& text)
{
    return (control->metaObject()->className() + QStringLiteral(" ") + control->objectName()
            + QStringLiteral(" \"") + text + QStringLiteral("\""))
        .toStdString();
}

inline QString ButtonText(const QAbstractButton* button)
{
    return button->text().remove(QLatin1Char('&'));
}

struct WindowCase {
    const char* name;
    // Opens the window over the main window w.
    std::function<QWidget*(BasicListWindow* w)> open;
};

inline void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

inline QWidget* OpenSheet(BasicListWindow* w)
{
    auto* sheet = new EditLabelsWindow(w);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->Document = w->Document;
    sheet->DoEditLabels();
    return sheet;
}

inline const WindowCase kWindows[] = {
    {"main", [](BasicListWindow* w) -> QWidget* { return w; }},
    {"info",
     [](BasicListWindow* w) -> QWidget* {
         w->MainList->SetListIndex(0);
         class InfoWindow* info = InfoWindow(App()->Preferences.get());
         info->setup(w->MainList->getObjectAtIndex(0), w->MainList);
         return info;
     }},
    {"print",
     [](BasicListWindow* w) -> QWidget* {
         auto* print = new PrintWindow(w, App()->Preferences.get());
         print->setAttribute(Qt::WA_DeleteOnClose);
         print->setWindowModality(Qt::NonModal);
         print->show();
         return print;
     }},
    {"labels", &OpenSheet},
    {"removelabel",
     [](BasicListWindow* w) -> QWidget* {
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

class LookTest : public AppTest {
protected:
    void SetUp() override
    {
        mPalette = QApplication::palette();
        mFont = QApplication::font();
        AppTest::SetUp();
    }

    void TearDown() override
    {
        AppTest::TearDown();
        QApplication::setPalette(mPalette);
        QApplication::setFont(mFont);
    }

    QWidget* open(const WindowCase& c)
    {
        BasicListWindow* w = openDocument(QStringLiteral("looks.tavlin"), kLabelled);
        if (!w)
            return nullptr;
        QWidget* window = c.open(w);
        if (window) {
            window->show();
            QCoreApplication::processEvents();
        }
        return window;
    }

    QPalette mPalette;
    QFont mFont;
};

}
