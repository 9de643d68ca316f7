// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentBuilder.h"
#include "TestKit.h"
#include "document/ItemRecord.h"
#include "document/RPreferences.h"
#include "document/ValueEscapes.h"
#include "framework/ShownText.h"
#include "listwindow/BasicListWindow.h"
#include "listwindow/InfoWindow.h"
#include "InfoWindowServices.h"
#include "listwindow/ToDoListBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// A document window whose item has a title of megabytes, with the info window open on it: what
// the user does to it reads only as much of the title as shows.
namespace {

// The characters decoded while step runs.
qint64 decodedBy(const std::function<void()>& step)
{
    const qint64 before = ValueEscapes::decodedChars();
    step();
    return ValueEscapes::decodedChars() - before;
}

}

// Given an item whose title is far longer than the info window edits (with a few escaped
// characters in it), shown in the info window, when the user ticks and unticks it, the list
// reloads and the window closes, then none of these decodes the whole title, and the row and
// the record still have every character of it.
TEST(LongTitle, ATickAReloadOrTheInfoWindowReadOnlyTheStartOfIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto services =
        std::make_shared<InfoWindowServices>(dir.filePath(QStringLiteral("Preferences")));
    const QString title = QStringLiteral("A \"long\" <title>\r")
        + QString(16 * InfoWindowLink::kLongestEditableText, u'x') + QStringLiteral("end");
    const QString file = dir.filePath(QStringLiteral("long.tavlin"));
    ASSERT_TRUE(DocumentBuilder()
                    .showCompleted(true)
                    .item(DocumentItem(1001, title))
                    .item(DocumentItem(1002, QStringLiteral("Short")).priority(1))
                    .write(file));

    auto* w = new BasicListWindow(services);
    ASSERT_TRUE(w->OpenDocument(file));
    w->show();
    ToDoListBox* list = w->MainList;
    list->SetListIndex(0);
    w->Commands().DoGetInfo();
    class InfoWindow* info = OpenInfoWindow();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->EditTitle->isReadOnly());
    const HTMLTag::Ptr item = list->getObjectAtIndex(0);
    ASSERT_NE(item, nullptr);

    // The window reads a part of the title about as long as it shows, and the memo's part.
    const qint64 bound = title.size() / 2;
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_LT(decodedBy([&] { QTest::keyClick(list, Qt::Key_Space); }), bound);
        EXPECT_EQ(ItemRecord(*item).isCompleted(), tick == 0);
        EXPECT_EQ(info->shownItem(), item);
        EXPECT_TRUE(info->EditTitle->text().startsWith(title.left(1000)));
    }
    EXPECT_LT(decodedBy([&] { list->reload(); }), bound);
    EXPECT_LT(decodedBy([&] { list->viewport()->repaint(); }), bound);
    EXPECT_LT(decodedBy([&] { info->close(); }), bound);

    EXPECT_TRUE(list->ShownCell(0) == title.left(ShownText::kRowChars));
    EXPECT_TRUE(list->Cell(0) == title);
    EXPECT_TRUE(ItemRecord(*item).title() == title);
    w->hide();
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
