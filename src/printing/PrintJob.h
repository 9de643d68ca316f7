// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPageRanges>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class PrintComposition;
class PrintProgressWindow;
class QPrinter;
class QWidget;

// Sends a composition's pages to a printer one sheet per turn of the event loop, so the screen
// is drawn and the user can cancel between sheets; a progress window with Cancel shows once
// the job has run for half a second. While it runs, input reaches only that window, so nothing
// the job draws from can change or close under it. A PDF goes to a temporary file beside the
// chosen one and takes its name only when complete: a cancelled or failed job leaves no
// half-written file, and an older file of that name stays as it was.
class PrintJob : public QObject {
    Q_OBJECT
public:
    enum class Result { Printed, Cancelled, Failed };

    // The page indexes (0 first) to print, sheet by sheet: the pages in ranges (all pages when
    // it is empty), copies times unless the printer makes the copies itself, collated or
    // each page repeated, last page first when asked.
    static std::vector<int> Sheets(int pageCount, const QPageRanges& ranges, int copies,
                                   bool collate, bool lastFirst);

    // The printer as the print dialog left it; the composition must outlive the job.
    PrintJob(const PrintComposition& composition, std::unique_ptr<QPrinter> printer,
             QWidget* parent);
    // A job still running is abandoned: nothing half-written stays behind.
    ~PrintJob() override;

    // Starts sending sheets; finished follows once they are out, cancelled or failed (also
    // when the job cannot start).
    void start();
    void cancel();
    // The progress window, once it shows.
    QWidget* progressWindow() const;

    // How long a job runs before its progress window shows (ms); set before start.
    int ProgressDelay = 500;

signals:
    void finished(PrintJob::Result result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    void end(Result result);
    void showProgress();
    bool isProgressInput(QObject* watched) const;

    const PrintComposition& mComposition;
    std::unique_ptr<QPrinter> mPrinter;
    QPointer<QWidget> mParent;
    QPainter mPainter;
    std::vector<int> mSheets;
    size_t mNext = 0;
    QString mTarget;
    QString mTemporary;
    bool mRunning = false;
    bool mCursorSet = false;
    QTimer mTurn;
    QElapsedTimer mClock;
    std::unique_ptr<PrintProgressWindow> mProgress;
};
