// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "framework/AppVersion.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QMessageBox;
class QNetworkAccessManager;
class QNetworkReply;
class XmlDocument;
class XmlNode;

namespace MyCheck4Update {
// The product id sent with the request and looked for in the answer.
QString product_identifier();
}

// "Check For Updates...": asks the maker's update endpoint whether a newer build of the
// running stage exists and offers its information page. The request runs on the event loop
// without blocking it (the network layer works in the background), so every dialog is shown
// on the GUI thread. One check at a time: asking again while one runs starts nothing new.
//
// The answer is bounded, however it is sent: it is read as it arrives through a buffer of
// kReadBufferBytes, and the check gives up once more than kMaxAnswerBytes have come or the time
// limit has passed; a check that gets no usable answer tells the user "No Update Found.". Only
// redirects within the maker's site are followed (at most kMaxRedirects), and only information
// pages on that site are ever opened.
class Check4UpdateThread : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxAnswerBytes = 1 << 20;
    static constexpr int kTimeLimitMs = 15000;
    static constexpr int kMaxRedirects = 5;
    // What the network layer may hold of the answer before it is read.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // The request goes to "/update/check.php" on the maker's site (MakerSite).
    explicit Check4UpdateThread(const AppVersion& version);
    ~Check4UpdateThread() override;

    // Starts a check unless one is running; returns the check that runs. Tests shorten its time
    // limit (ms).
    static Check4UpdateThread* Start(const AppVersion& version = AppVersion::Current(),
                                     int timeLimit = kTimeLimitMs);
    // The check that runs (request, message or offer still open); null when none does.
    static Check4UpdateThread* Running();

    // Sends the request; the rest follows from the answer.
    void Run();

    // The query string, beginning with a "?" of its own.
    QString getFormDataString(const QString& id) const;
    // The request: the endpoint (which ends in "?") followed by the query string.
    QUrl RequestAddress() const;
    const XmlNode* findProductNode(const XmlDocument& document, const QString& id) const;
    QString getStageName() const;
    const XmlNode* findVersionNode(const XmlNode* product) const;
    bool checkVersionNode(const XmlNode* version) const;
    const XmlNode* findURLs(const XmlNode* version) const;
    QString findInfoURL(const XmlNode* urls) const;
    // The whole reading of an answer: the information page of a newer version of the running
    // stage on the maker's host, or empty when there is none.
    QString InfoPageFromAnswer(const QByteArray& answer) const;

    static QString NoUpdateText();
    static QString NewerVersionText();
    static QString MoreInfoCaption();

signals:
    // The check is over: its message or offer has been answered.
    void Ended();

private:
    void request(const QUrl& url);
    // True when the reply is a redirect: it has then been followed or has ended the check.
    bool redirected();
    // Takes what has arrived into the answer; false when that passed the cap and the check was
    // cut off.
    bool readArrived();
    void onReadyRead();
    void onReplyFinished();
    void onTimeout();
    // Gives up on the answer: the check then tells "No Update Found.".
    void cutOff();
    void answerArrived(const QByteArray& answer);
    QMessageBox* newMessageBox(const QString& text);
    void showNoUpdate();
    void showOffer(const QUrl& info);
    void end();

    AppVersion mVersion;
    QNetworkAccessManager* mNetwork = nullptr;
    QPointer<QNetworkReply> mReply;
    QTimer mTimeLimit;
    int mTimeLimitMs = kTimeLimitMs;
    QByteArray mAnswer;
    int mRedirects = 0;
    bool mAnswered = false;
    bool mEnded = false;
};
