// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "DocumentBuilder.h"
#include "TestKit.h"
#include "app/App.h"
#include "app/Startup.h"
#include "appkit/MainMenu.h"
#include "appkit/MakerSite.h"
#include "document/MorvantaKit.h"
#include "framework/Platform.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/OpenProgressWindow.h"
#include "listwindow/SearchableComboBox.h"
#include "listwindow/ToDoListBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace AppTestKit {

// The document header: the signature padded with blanks to 128 bytes.
inline QByteArray Header()
{
    return DocumentBuilder::Header();
}

// A document titled `title` with "Milk" (a memo) and "Bread" (a created date, ordered first).
inline QByteArray MilkAndBread(const QString& title)
{
    return DocumentBuilder()
        .title(title)
        .item(DocumentItem(1001, QStringLiteral("Milk")).memo(QStringLiteral("2 litres")))
        .item(DocumentItem(1002, QStringLiteral("Bread"))
                  .created(QStringLiteral("2010-3-8"))
                  .priority(1)
                  .locpriority(1))
        .body();
}

// The default document exactly as a first start writes it.
inline QByteArray DefaultDocumentBytes()
{
    return Header()
        + "<document_properties label=\"0\" title=\"My Tavlin List\">"
          "<list lastrefnum=\"1000\">"
          "<labels lastrefnum=\"1002\">"
          "<labelitem title=\"Personal To-Do\" refnum=\"1001\" color=\"&h00BEBEFA\">"
          "<labelitem title=\"Shopping\" refnum=\"1002\" color=\"&h00BEFABE\">"
          "</labels>";
}

// Answers every modal dialog as it shows: records its text and presses the button whose text
// (without "&") is `button`; an empty button text (or none that matches) rejects the dialog.
class ModalAnswerer {
public:
    explicit ModalAnswerer(QString button = QStringLiteral("OK"))
        : mButton(std::move(button)), mShown([this](QWidget*) { answer(); })
    {
        // One already showing is answered as well.
        QTimer::singleShot(0, &mShown, [this] { answer(); });
    }

    void setButton(const QString& button) { mButton = button; }
    const QStringList& texts() const { return mTexts; }

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            mTexts.append(box->text());
            for (QAbstractButton* b : box->buttons()) {
                if (!mButton.isEmpty() && b->text().remove(QLatin1Char('&')) == mButton) {
                    b->click();
                    return;
                }
            }
            box->reject();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    QString mButton;
    QStringList mTexts;
    TestKit::WhenShown mShown;
};

// Every open main list window.
inline QList<BasicListWindow*> MainWindows()
{
    QList<BasicListWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<BasicListWindow*>(w);
        if (window && window->isVisible())
            windows.append(window);
    }
    return windows;
}

// Runs the deletes that closed windows left behind.
inline void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The texts of the list's rows (the new-item row included).
inline QStringList Rows(ToDoListBox* list)
{
    QStringList rows;
    for (int i = 0; i < list->ListCount(); ++i)
        rows.append(list->Cell(i));
    return rows;
}

// Opens the list's item menu with Shift+F10 and chooses the entry of that text; whether one
// was chosen.
inline bool ChooseFromItemMenu(ToDoListBox* list, const QString& text)
{
    bool chosen = false;
    TestKit::WhenShown chooser([&](QWidget* window) {
        auto* menu = qobject_cast<QMenu*>(window);
        if (!menu || menu != QApplication::activePopupWidget())
            return;
        for (QAction* a : menu->actions()) {
            if (a->text() == text && a->isEnabled()) {
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    return chosen;
}

// The progress window of a document being opened, while one shows.
inline OpenProgressWindow* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<OpenProgressWindow*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

// A running application in temporary folders: documents, preferences and the program's own
// folder (so no portable data folder is ever found), and a recording URL opener.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(mDir.isValid());
        QDir(mDir.path()).mkpath(QStringLiteral("program"));
        MorvantaKit::SetBaseFolders(mDir.filePath(QStringLiteral("program")),
                                    mDir.filePath(QStringLiteral("Documents")),
                                    mDir.filePath(QStringLiteral("Preferences")));
        Platform::SetURLOpener([this](const QUrl& url) {
            mOpened.append(url);
            return true;
        });
        Startup::Run();
    }

    void TearDown() override
    {
        {
            ModalAnswerer answerer;
            QApplication::closeAllWindows();
            Settle();
        }
        Startup::Shutdown();
        Platform::SetURLOpener({});
        MakerSite::SetHome(QUrl());
        MorvantaKit::SetBaseFolders(QString(), QString(), QString());
    }

    QString documents() const { return mDir.filePath(QStringLiteral("Documents")); }
    QString defaultDocument() const { return documents() + QStringLiteral("/Tavlin Data.tavlin"); }
    QString preferencesFile() const
    {
        return mDir.filePath(QStringLiteral("Preferences/Tavlin Preferences"));
    }
    QString path(const QString& name) const { return mDir.filePath(name); }

    // Writes a document file and opens it through the application.
    BasicListWindow* openDocument(const QString& name, const QByteArray& body)
    {
        const QString file = path(name);
        EXPECT_TRUE(TestKit::writeBytes(file, Header() + body));
        App()->Event_OpenDocument(file);
        return App::WindowForFile(file);
    }

    // Makes the window the front window, so menu commands go to it.
    static void activate(QWidget* w)
    {
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
    }

    // Runs the event loop, as the program does, with begin() asked for from inside it; each
    // turn of the loop calls tick() until it answers true. False when the loop had to be
    // stopped by the safety limit.
    static bool runLoop(const std::function<void()>& begin, const std::function<bool()>& tick)
    {
        QEventLoop loop;
        QTimer turn;
        turn.setInterval(1);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (tick())
                loop.exit(0);
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&] { loop.exit(1); });
        QTimer::singleShot(0, begin);
        turn.start();
        limit.start(60000);
        return loop.exec() == 0;
    }

    static bool trigger(const char* itemName)
    {
        QAction* action = MainMenu()->Child(QString::fromLatin1(itemName));
        if (!action)
            return false;
        MainMenu()->UpdateEnabledStates();
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    QTemporaryDir mDir;
    QList<QUrl> mOpened;
};

}
