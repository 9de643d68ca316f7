// SPDX-License-Identifier: GPL-3.0-or-later
#include "Check4UpdateThread.h"

#include "XmlDocument.h"
#include "appkit/MakerSite.h"
#include "framework/NumberKit.h"
#include "framework/TextKit.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

namespace MyCheck4Update {
QString product_identifier()
{
    return QStringLiteral("tavlin");
}
}

namespace {

QPointer<Check4UpdateThread> gRunning;

bool named(const XmlNode* node, const char* name)
{
    return node && TextKit::EqualsCI(node->Name(), QLatin1String(name));
}

// The text of an element: the value of its first child node; null when it has none.
const XmlNode* textNode(const XmlNode* node)
{
    return node ? node->FirstChild() : nullptr;
}

// True when the node has a child of that name whose text equals text.
bool hasChildWithText(const XmlNode* node, const char* name, const QString& text)
{
    for (int i = 0; i < node->ChildCount(); ++i) {
        const XmlNode* c = node->Child(i);
        if (named(c, name) && textNode(c) && TextKit::EqualsCI(textNode(c)->Value(), text))
            return true;
    }
    return false;
}

}

Check4UpdateThread::Check4UpdateThread(const AppVersion& version) : mVersion(version)
{
    mTimeLimit.setSingleShot(true);
    connect(&mTimeLimit, &QTimer::timeout, this, &Check4UpdateThread::onTimeout);
}

Check4UpdateThread::~Check4UpdateThread()
{
    if (mReply)
        mReply->abort();
}

Check4UpdateThread* Check4UpdateThread::Start(const AppVersion& version, int timeLimit)
{
    if (gRunning)
        return gRunning;
    auto* check = new Check4UpdateThread(version);
    check->mTimeLimitMs = timeLimit;
    check->Run();
    return check;
}

Check4UpdateThread* Check4UpdateThread::Running()
{
    return gRunning;
}

QString Check4UpdateThread::NoUpdateText()
{
    return QStringLiteral("No Update Found.");
}

QString Check4UpdateThread::NewerVersionText()
{
    return QStringLiteral("An newer version is available for download.");
}

QString Check4UpdateThread::MoreInfoCaption()
{
    return QStringLiteral("More Info");
}

// ---------------------------------------------------------------------------------------
// The request

QString Check4UpdateThread::getFormDataString(const QString& id) const
{
    return QStringLiteral("?app=") + id + QStringLiteral("&major=")
        + QString::number(mVersion.MajorVersion) + QStringLiteral("&minor=")
        + QString::number(mVersion.MinorVersion) + QStringLiteral("&revision=")
        + QString::number(mVersion.BugVersion) + QStringLiteral("&build=")
        + QString::number(mVersion.NonReleaseVersion) + QStringLiteral("&stage=") + getStageName();
}

QUrl Check4UpdateThread::RequestAddress() const
{
    // The endpoint ends in "?" and the query string begins with one: the request carries two.
    QUrl url = MakerSite::Page(QStringLiteral("/update/check.php"));
    url.setQuery(getFormDataString(MyCheck4Update::product_identifier()), QUrl::StrictMode);
    return url;
}

QString Check4UpdateThread::getStageName() const
{
    switch (mVersion.StageCode) {
    case 0:
        return QStringLiteral("development");
    case 1:
        return QStringLiteral("alpha");
    case 2:
        return QStringLiteral("beta");
    case 3:
        return QStringLiteral("final");
    default:
        return QStringLiteral("unknown");
    }
}

// ---------------------------------------------------------------------------------------
// Reading the answer

const XmlNode* Check4UpdateThread::findProductNode(const XmlDocument& document,
                                                   const QString& id) const
{
    const XmlNode* root = document.DocumentElement();
    if (!named(root, "products"))
        return nullptr;
    for (int i = 0; i < root->ChildCount(); ++i) {
        if (hasChildWithText(root->Child(i), "identifier", id))
            return root->Child(i);
    }
    return nullptr;
}

const XmlNode* Check4UpdateThread::findVersionNode(const XmlNode* product) const
{
    if (!named(product, "product"))
        return nullptr;
    const QString stage = getStageName();
    for (int i = 0; i < product->ChildCount(); ++i) {
        const XmlNode* v = product->Child(i);
        if (named(v, "version") && hasChildWithText(v, "stage", stage))
            return v;
    }
    return nullptr;
}

bool Check4UpdateThread::checkVersionNode(const XmlNode* version) const
{
    if (!named(version, "version"))
        return false;
    QString stage;
    int32_t fields[4] = {0, 0, 0, 0};
    static const char* const kFieldNames[4] = {"major", "minor", "revision", "build"};
    for (int i = 0; i < version->ChildCount(); ++i) {
        const XmlNode* c = version->Child(i);
        const XmlNode* text = textNode(c);
        if (!text)
            continue;
        if (named(c, "stage")) {
            stage = text->Value();
            continue;
        }
        for (int f = 0; f < 4; ++f) {
            if (named(c, kFieldNames[f]))
                fields[f] = NumberKit::IntVal(text->Value());
        }
    }
    if (!TextKit::EqualsCI(stage, getStageName()))
        return false;
    const int32_t running[4] = {mVersion.MajorVersion, mVersion.MinorVersion, mVersion.BugVersion,
                                mVersion.NonReleaseVersion};
    for (int f = 0; f < 4; ++f) {
        if (fields[f] != running[f])
            return fields[f] > running[f];
    }
    return false;
}

const XmlNode* Check4UpdateThread::findURLs(const XmlNode* version) const
{
    if (!named(version, "version"))
        return nullptr;
    for (int i = 0; i < version->ChildCount(); ++i) {
        if (named(version->Child(i), "urls"))
            return version->Child(i);
    }
    return nullptr;
}

QString Check4UpdateThread::findInfoURL(const XmlNode* urls) const
{
    if (!named(urls, "urls"))
        return QString();
    for (int i = 0; i < urls->ChildCount(); ++i) {
        const XmlNode* c = urls->Child(i);
        if (named(c, "info") && textNode(c))
            return textNode(c)->Value();
    }
    return QString();
}

QString Check4UpdateThread::InfoPageFromAnswer(const QByteArray& answer) const
{
    if (answer.isEmpty())
        return QString();
    XmlDocument document;
    if (!document.LoadXml(answer))
        return QString();
    const XmlNode* product = findProductNode(document, MyCheck4Update::product_identifier());
    const XmlNode* version = findVersionNode(product);
    if (!checkVersionNode(version))
        return QString();
    const QString info = findInfoURL(findURLs(version));
    // The answer names the page; a page anywhere but on the maker's host is never opened.
    if (info.isEmpty() || !MakerSite::IsMakerURL(QUrl(info, QUrl::StrictMode)))
        return QString();
    return info;
}

// ---------------------------------------------------------------------------------------
// The run

void Check4UpdateThread::Run()
{
    if (mNetwork)
        return;
    gRunning = this;
    mNetwork = new QNetworkAccessManager(this);
    request(RequestAddress());
    mTimeLimit.start(mTimeLimitMs);
}

void Check4UpdateThread::request(const QUrl& url)
{
    QNetworkRequest request(url);
    // Redirects are judged here, not by the network layer, which would follow them to any host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    mReply = mNetwork->get(request);
    // The network layer's own buffer is unbounded: a fast server would fill it faster than the
    // answer is read and checked against the cap. Bounded, the rest waits in the socket.
    mReply->setReadBufferSize(kReadBufferBytes);
    connect(mReply, &QNetworkReply::readyRead, this, &Check4UpdateThread::onReadyRead);
    connect(mReply, &QNetworkReply::finished, this, &Check4UpdateThread::onReplyFinished);
}

bool Check4UpdateThread::redirected()
{
    const QVariant target = mReply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!target.isValid())
        return false;
    const QUrl next = mReply->url().resolved(target.toUrl());
    // The redirect's own body is no answer: drop the reply before it is read.
    QNetworkReply* reply = mReply;
    mReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    // Another scheme, host or port may be another server: its answer would be trusted as the
    // maker's. A redirect that cannot be followed ends the check as a failed request does.
    if (++mRedirects > kMaxRedirects || !MakerSite::IsMakerURL(next))
        cutOff();
    else
        request(next);
    return true;
}

bool Check4UpdateThread::readArrived()
{
    // One byte past the cap tells an answer that is too long from one that just fits.
    const qint64 room = kMaxAnswerBytes + 1 - mAnswer.size();
    mAnswer += mReply->read(qMin(room, mReply->bytesAvailable()));
    if (mAnswer.size() <= kMaxAnswerBytes)
        return true;
    cutOff();
    return false;
}

void Check4UpdateThread::onReadyRead()
{
    if (mAnswered || !mReply || redirected())
        return;
    readArrived();
}

void Check4UpdateThread::onReplyFinished()
{
    if (mAnswered || !mReply || redirected() || !readArrived())
        return;
    mAnswered = true;
    mTimeLimit.stop();
    mReply->deleteLater();
    // The status code plays no part: an error page is read like any other answer.
    answerArrived(mAnswer);
}

void Check4UpdateThread::onTimeout()
{
    if (!mAnswered)
        cutOff();
}

void Check4UpdateThread::cutOff()
{
    mAnswered = true;
    mTimeLimit.stop();
    mAnswer.clear();
    if (mReply) {
        QNetworkReply* reply = mReply;
        mReply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    showNoUpdate();
}

void Check4UpdateThread::answerArrived(const QByteArray& answer)
{
    const QString info = InfoPageFromAnswer(answer);
    if (info.isEmpty())
        showNoUpdate();
    else
        showOffer(QUrl(info, QUrl::StrictMode));
}

QMessageBox* Check4UpdateThread::newMessageBox(const QString& text)
{
    // Shown on the event loop without a nested loop of its own; the check ends with its answer.
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    connect(box, &QDialog::finished, this, &Check4UpdateThread::end);
    return box;
}

void Check4UpdateThread::showNoUpdate()
{
    QMessageBox* box = newMessageBox(NoUpdateText());
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    box->show();
}

void Check4UpdateThread::showOffer(const QUrl& info)
{
    QMessageBox* box = newMessageBox(NewerVersionText());
    QPushButton* more = box->addButton(MoreInfoCaption(), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(more);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this, [more, info](QAbstractButton* button) {
        if (button == more)
            MakerSite::Open(info);
    });
    box->show();
}

void Check4UpdateThread::end()
{
    if (mEnded)
        return;
    mEnded = true;
    if (gRunning == this)
        gRunning = nullptr;
    emit Ended();
    deleteLater();
}
