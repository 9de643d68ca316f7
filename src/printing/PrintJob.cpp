// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintJob.h"

#include "PrintComposition.h"
#include "PrintProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QWindow>
#include <algorithm>
#include <cstdio>

std::vector<int> PrintJob::Sheets(int pageCount, const QPageRanges& ranges, int copies,
                                  bool collate, bool lastFirst)
{
    std::vector<int> pages;
    for (int i = 0; i < pageCount; ++i) {
        // Ranges count pages from 1 while i counts from 0, so page index 2 is kept when the ranges
        // hold page 3.
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages.push_back(i);
    }
    if (lastFirst)
        std::reverse(pages.begin(), pages.end());
    // A copy count of 0 or less still prints each page once.
    const int n = std::max(1, copies);
    std::vector<int> sheets;
    sheets.reserve(pages.size() * size_t(n));
    // With pages {0,1,2} and n = 2, collating gives 0,1,2,0,1,2 and not collating gives
    // 0,0,1,1,2,2; with lastFirst the order is already reversed, so collated it is 2,1,0,2,1,0.
    if (collate) {
        for (int c = 0; c < n; ++c)
            sheets.insert(sheets.end(), pages.begin(), pages.end());
    } else {
        for (const int page : pages)
            sheets.insert(sheets.end(), size_t(n), page);
    }
    return sheets;
}

PrintJob::PrintJob(const PrintComposition& composition, std::unique_ptr<QPrinter> printer,
                   QWidget* parent)
    : QObject(parent), mComposition(composition), mPrinter(std::move(printer)), mParent(parent)
{
    // A zero interval fires once per turn of the event loop, after pending events, so each step
    // prints a single sheet and the screen and Cancel are served in between.
    mTurn.setInterval(0);
    connect(&mTurn, &QTimer::timeout, this, &PrintJob::step);
}

PrintJob::~PrintJob()
{
    if (mRunning)
        end(Result::Cancelled);
}

QWidget* PrintJob::progressWindow() const
{
    return mProgress && mProgress->isVisible() ? mProgress.get() : nullptr;
}

void PrintJob::start()
{
    // Copies the printer makes itself are not drawn again.
    const int copies = mPrinter->supportsMultipleCopies() ? 1 : mPrinter->copyCount();
    mSheets = Sheets(mComposition.pageCount(), mPrinter->pageRanges(), copies,
                     mPrinter->collateCopies(), mPrinter->pageOrder() == QPrinter::LastPageFirst);
    mRunning = true;
    // Installed on the application so that every object's input and close events pass through
    // eventFilter while the job runs.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mCursorSet = true;
    mClock.start();

    if (mPrinter->outputFormat() == QPrinter::PdfFormat && !mPrinter->outputFileName().isEmpty()) {
        mTarget = mPrinter->outputFileName();
        const QFileInfo target(mTarget);
        // The hidden file sits in the target's own directory, so the later std::rename stays on
        // one file system.
        QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                 + QStringLiteral(".XXXXXX"));
        if (!temporary.open()) {
            end(Result::Failed);
            return;
        }
        // The file must outlive this QTemporaryFile, which is destroyed at the end of the block;
        // end either renames it over the target or removes it.
        temporary.setAutoRemove(false);
        mTemporary = temporary.fileName();
        mPrinter->setOutputFileName(mTemporary);
    }
    // An empty sheet list ends at once without beginning the painter.
    if (mSheets.empty() || !mPainter.begin(mPrinter.get())) {
        end(mSheets.empty() ? Result::Printed : Result::Failed);
        return;
    }
    mTurn.start();
}

void PrintJob::cancel()
{
    if (mRunning)
        end(Result::Cancelled);
}

void PrintJob::step()
{
    if (!mRunning || mNext >= mSheets.size())
        return;
    // begin already opened the first sheet; every later sheet needs newPage first.
    if (mNext > 0 && !mPrinter->newPage()) {
        end(Result::Failed);
        return;
    }
    mComposition.printPage(mPainter, *mPrinter, mSheets[mNext]);
    ++mNext;
    // The last sheet ends the job at once instead of waiting for another timer turn.
    if (mNext == mSheets.size()) {
        end(Result::Printed);
        return;
    }
    if (!mProgress && mClock.elapsed() >= ProgressDelay)
        showProgress();
    if (mProgress) {
        // The bar counts sheets already sent, while the text names the one the next step prints.
        mProgress->Bar->setValue(int(mNext));
        mProgress->Text->setText(
            QStringLiteral("Printing page %1 of %2...").arg(mNext + 1).arg(mSheets.size()));
    }
}

void PrintJob::showProgress()
{
    mProgress = std::make_unique<PrintProgressWindow>(QStringLiteral("Printing"),
                                                      mParent ? mParent->window() : nullptr);
    mProgress->Bar->setRange(0, int(mSheets.size()));
    // Cancel, Escape or closing the window all emit rejected and so cancel the job.
    connect(mProgress.get(), &QDialog::rejected, this, &PrintJob::cancel);
    mProgress->show();
    // The cursor over the progress window is the ordinary one: Cancel can be pressed.
    QApplication::restoreOverrideCursor();
    mCursorSet = false;
}

void PrintJob::end(Result result)
{
    // end runs once: a cancel after finishing, or the destructor after cancel, does nothing.
    if (!mRunning)
        return;
    mRunning = false;
    mTurn.stop();
    qApp->removeEventFilter(this);
    if (mCursorSet)
        QApplication::restoreOverrideCursor();
    mCursorSet = false;

    if (mPainter.isActive()) {
        // Aborting first discards the output of a cancelled or failed job before the painter ends.
        if (result != Result::Printed)
            mPrinter->abort();
        // A painter that fails to end turns a printed job into a failed one.
        if (!mPainter.end() && result == Result::Printed)
            result = Result::Failed;
    }
    if (!mTemporary.isEmpty()) {
        const QByteArray from = QFile::encodeName(mTemporary);
        bool placed = false;
        // An empty temporary file never replaces the target.
        if (result == Result::Printed && QFileInfo(mTemporary).size() > 0) {
            // A new file gets the permissions a file written directly would have; a file
            // printed over keeps its own.
            const QFileDevice::Permissions permissions = QFileInfo::exists(mTarget)
                ? QFile::permissions(mTarget)
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                    | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
            QFile::setPermissions(mTemporary, permissions);
            placed = std::rename(from.constData(), QFile::encodeName(mTarget).constData()) == 0;
        }
        // A cancelled, failed or unrenamed file is removed, and a job that printed but could not
        // be placed reports Failed.
        if (!placed) {
            QFile::remove(mTemporary);
            if (result == Result::Printed)
                result = Result::Failed;
        }
        mTemporary.clear();
    }
    if (mProgress) {
        // Hidden before it goes, so that its rejected signal cannot cancel a finished job.
        mProgress->disconnect(this);
        mProgress->hide();
        // Deleted later, not now: end may be running inside the window's own rejected signal.
        mProgress.release()->deleteLater();
    }
    emit finished(result);
}

bool PrintJob::isProgressInput(QObject* watched) const
{
    if (!mProgress)
        return false;
    // Events for the progress window's native window arrive on its QWindow rather than on the
    // widget.
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == mProgress->windowHandle();
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == mProgress.get() || mProgress->isAncestorOf(widget));
}

bool PrintJob::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // A window closed by the user waits until the job is over; what the program closes
        // (quitting) goes on, and the job is abandoned with its window.
        if (!event->spontaneous() || isProgressInput(watched))
            return false;
        event->ignore();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
        // Returning true swallows the event, so until the progress window shows, all such input is
        // dropped; afterwards only that window and its children receive any.
        return !isProgressInput(watched);
    default:
        return false;
    }
}
