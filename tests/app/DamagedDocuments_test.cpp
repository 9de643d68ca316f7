// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestKit.h"
#include "DocumentBuilder.h"

#include "printing/PrintWindow.h"

#include <QFileInfo>
#include <QImage>
#include <QPushButton>

using namespace AppTestKit;

namespace {

const QByteArray kWhole =
    "<document_properties label=\"0\" title=\"Errands\">"
    "<list lastrefnum=\"1003\">"
    "<listitem refnum=\"1001\" title=\"Buy milk\" label=\"0\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\">"
    "<listitem refnum=\"1002\" title=\"Call mum\" label=\"0\" memo=\"\" created=\"2010-3-7\" "
    "completed=\"\">"
    "<listitem refnum=\"1003\" title=\"Post the letter\" label=\"0\" memo=\"\" "
    "created=\"2010-3-7\" "
    "completed=\"\">"
    "</list>"
    "<labels lastrefnum=\"1000\"></labels>";

class DamagedDocumentTest : public AppTest {};

}

// Given a document cut off partway through its last item, when the user opens it, then one
// message says it is damaged and what was kept, the window shows what was kept, and the file
// is written (without the unfinished record) only when the window closes.
TEST_F(DamagedDocumentTest, ADocumentCutInsideARecordIsOpenedWithOneMessage)
{
    const QByteArray cut = kWhole.left(kWhole.indexOf("<listitem refnum=\"1003\"") + 40);
    const QString file = path(QStringLiteral("Errands.tavlin"));
    ASSERT_TRUE(TestKit::writeBytes(file, Header() + cut));

    ModalAnswerer answerer;
    App()->Event_OpenDocument(file);
    Settle();
    ASSERT_EQ(answerer.texts().size(), 1);
    const QString said = answerer.texts()[0];
    EXPECT_TRUE(said.contains(QStringLiteral("\u201CErrands.tavlin\u201D is damaged"))) << said;
    EXPECT_TRUE(said.contains(QStringLiteral("(2 items and 0 labels)"))) << said;
    EXPECT_TRUE(said.contains(QStringLiteral("\u201C<listitem refnum=\"1003\" title=\"Post")))
        << said;
    BasicListWindow* window = App::WindowForFile(file);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Rows(window->MainList),
              (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call mum"), QString()}));
    EXPECT_EQ(TestKit::readBytes(file), Header() + cut);

    // Brought forward again, it says nothing more.
    App()->Event_OpenDocument(file);
    Settle();
    EXPECT_EQ(answerer.texts().size(), 1);

    window->close();
    Settle();
    EXPECT_TRUE(MainWindows().isEmpty());
    const QByteArray written = TestKit::readBytes(file);
    EXPECT_TRUE(written.contains("title=\"Call mum\""));
    EXPECT_FALSE(written.contains("1003\" title"));
    EXPECT_EQ(answerer.texts().size(), 1);
}

TEST_F(DamagedDocumentTest, AWholeDocumentOpensWithoutAWord)
{
    ModalAnswerer answerer;
    BasicListWindow* window = openDocument(QStringLiteral("Errands.tavlin"), kWhole);
    Settle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(answerer.texts().isEmpty()) << answerer.texts().join(u'\n');
}

// Given two windows with edits, when an allocation fails somewhere it cannot be refused, then
// each document goes to a recovery copy beside the default document, its own file stays as it
// was (its records may be half changed), every window closes and the program is to end with
// status 1.
TEST_F(DamagedDocumentTest, AnAllocationFailureWritesEveryDocumentToARecoveryCopy)
{
    BasicListWindow* a = openDocument(QStringLiteral("a.tavlin"), kWhole);
    BasicListWindow* b = openDocument(QStringLiteral("b.tavlin"), kWhole);
    ASSERT_TRUE(a && b);
    a->Document->createNewListItem(QStringLiteral("Kept in a"));
    b->Document->createNewListItem(QStringLiteral("Kept in b"));

    ModalAnswerer answerer;
    TestKit::CapturedStderr err;
    App::EndAfterAllocationFailure();
    Settle();
    const QString said = err.text();

    EXPECT_TRUE(MainWindows().isEmpty());
    EXPECT_EQ(App()->Quitting().state(), AppQuit::State::Ended);
    EXPECT_EQ(App()->Quitting().ExitStatus(), 1);
    EXPECT_TRUE(answerer.texts().isEmpty()) << "nothing is asked";
    EXPECT_TRUE(said.contains(QStringLiteral("out of memory"))) << said;
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TestKit::readBytes(path(QStringLiteral("%1.tavlin").arg(QLatin1String(name)))),
                  Header() + kWhole);
        const QStringList copies =
            QDir(documents())
                .entryList({QStringLiteral("%1 (recovered *).tavlin").arg(QLatin1String(name))},
                           QDir::Files);
        ASSERT_EQ(copies.size(), 1) << said;
        const QString copy = QDir(documents()).filePath(copies[0]);
        EXPECT_TRUE(TestKit::readBytes(copy).contains(
            QStringLiteral("title=\"Kept in %1\"").arg(QLatin1String(name)).toUtf8()));
        EXPECT_TRUE(said.contains(copy)) << said;
    }
}

// Given a document whose labels container is lost while its items keep their label numbers,
// when the user opens and prints it, then those items show and print as items without a label
// (no bar, black titles), and closing writes their numbers back unchanged.
TEST_F(DamagedDocumentTest, AnItemWhoseLabelIsLostShowsAndPrintsWithoutALabel)
{
    const QString title = QStringLiteral("Post the letter");
    const QByteArray body = DocumentBuilder()
                                .title(QStringLiteral("Errands"))
                                .item(DocumentItem(1001, QStringLiteral("Other")).priority(1))
                                .item(DocumentItem(1002, title).priority(2))
                                .item(DocumentItem(1003, title).label(1001).priority(3))
                                .item(DocumentItem(1004, title).label(1002).priority(4))
                                .item(DocumentItem(1005, title).label(1003).priority(5))
                                .rawLabels(QByteArray())
                                .body();
    ASSERT_FALSE(body.contains("<labels"));
    BasicListWindow* window = nullptr;
    {
        ModalAnswerer answerer;
        window = openDocument(QStringLiteral("Errands.tavlin"), body);
        Settle();
    }
    ASSERT_NE(window, nullptr);
    ToDoListBox* list = window->MainList;
    ASSERT_EQ(list->ListCount(), 6);
    list->SetListIndex(0);

    // Each row is drawn as the row of the same title without a label.
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto rowImage = [&](int row) { return shot.copy(list->CellRect(row, 0)); };
    const QImage unlabelled = rowImage(1);
    for (int row = 2; row <= 4; ++row)
        EXPECT_TRUE(rowImage(row) == unlabelled) << "row " << row << " is not drawn as row 1";

    // The print window prints every title black.
    bool looked = false;
    TestKit::ExpectsDialogs::ExpectOne();
    QTimer::singleShot(0, [&] {
        auto* print = qobject_cast<PrintWindow*>(QApplication::activeModalWidget());
        if (!print)
            return;
        looked = true;
        int titles = 0;
        for (const PrintLayoutTextBlock* b : print->Composition().objectList()) {
            if (b->identifier != QLatin1String("title"))
                continue;
            ++titles;
            EXPECT_EQ(b->TextColor, QColor(Qt::black)) << b->Text.toStdString();
        }
        EXPECT_EQ(titles, 5);
        print->PushButton2->click();
    });
    activate(window);
    EXPECT_TRUE(trigger("FilePrint"));
    EXPECT_TRUE(looked);

    window->close();
    Settle();
    const QByteArray written = TestKit::readBytes(path(QStringLiteral("Errands.tavlin")));
    for (const char* ref : {"1001", "1002", "1003"})
        EXPECT_TRUE(written.contains("label=\"" + QByteArray(ref) + "\"")) << ref;
}
