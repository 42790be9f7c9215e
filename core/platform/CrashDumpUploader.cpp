/*
 * Works through a list of dump files as a chain: postNext sends one, and its reply, its deadline
 * or an overlong answer leads to conclude, which settles that dump and calls postNext again until
 * the list is empty. One upload runs at a time, and m_reply, m_currentPath and m_answerBytes
 * describe that one. The chain needs a running event loop. Connect to the signals before calling
 * start, since with nothing to send finished() is emitted inside that call.
 */
#include "platform/CrashDumpUploader.h"

#include "platform/CrashHandler.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

namespace {

const QString kDefaultUploadUrl = QStringLiteral("https://crash.kelvaniplus.com/post");
const QString kSettingsOrganisation = QStringLiteral("Kelvani+");
const QString kSettingsApplication = QStringLiteral("Kelvani+ Desktop");
const QString kUploadUrlSetting = QStringLiteral("crashReportUrl");

const QByteArray kProductField = QByteArrayLiteral("prod");
const QByteArray kVersionField = QByteArrayLiteral("ver");
const QByteArray kDumpField = QByteArrayLiteral("upload_file_minidump");
const QByteArray kDumpContentType = QByteArrayLiteral("application/octet-stream");
constexpr int kTransferTimeoutMs = 30000;

// Returns an empty QUrl for anything unusable, which is what the callers test for before trying
// the next source.
QUrl usableUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const bool usable = url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    return usable ? url : QUrl();
}

QHttpPart textPart(const QByteArray &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + '"'));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart filePart(const QByteArray &name, const QString &fileName, QFile *file)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"" + name + "\"; filename=\"" + fileName.toUtf8() + '"'));
    part.setHeader(QNetworkRequest::ContentTypeHeader, kDumpContentType);
    part.setBodyDevice(file);
    return part;
}

} // namespace

QUrl CrashDumpUploader::defaultUploadUrl()
{
    return QUrl(kDefaultUploadUrl);
}

QUrl CrashDumpUploader::configuredUploadUrl()
{
    const QUrl fromEnvironment = usableUrl(qEnvironmentVariable(UploadUrlVariable));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kSettingsOrganisation,
                             kSettingsApplication);
    const QUrl fromSettings = usableUrl(settings.value(kUploadUrlSetting).toString());
    return fromSettings.isEmpty() ? defaultUploadUrl() : fromSettings;
}

CrashDumpUploader::CrashDumpUploader(const QString &dumpFolder, const QUrl &uploadUrl, QObject *parent)
    : QObject(parent)
    , m_dumpFolder(dumpFolder)
    , m_uploadUrl(uploadUrl)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { conclude(false); });
}

void CrashDumpUploader::setUploadDeadline(int milliseconds)
{
    // Read when an upload starts, so a change applies from the next dump on and leaves a running
    // deadline alone.
    m_deadlineMs = milliseconds;
}

// The folder is listed once, in name order; dumps written later wait for another run. Call this
// once per object: a second call during an upload would start another beside it, and the members
// can track only one.
void CrashDumpUploader::start()
{
    const QDir folder(m_dumpFolder);
    const QStringList names = folder.entryList({QLatin1Char('*') + QLatin1String(CrashHandler::DumpSuffix)},
                                               QDir::Files, QDir::Name);
    for (const QString &name : names)
        m_pending.append(folder.filePath(name));
    postNext();
}

bool CrashDumpUploader::isFinished() const
{
    return m_finished;
}

void CrashDumpUploader::postNext()
{
    // Without a valid address the listed dumps are dropped from the list only: the files stay, and
    // no dumpFailed is emitted for them.
    if (m_pending.isEmpty() || !m_uploadUrl.isValid()) {
        m_pending.clear();
        m_finished = true;
        emit finished();
        return;
    }
    const QString path = m_pending.takeFirst();
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        emit dumpFailed(path);
        // An unreadable dump is reported and passed over, so it cannot hold up those after it.
        postNext();
        return;
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The form part only points to the file, which must stay open until the upload ends. The file
    // belongs to the form and the form, below, to the reply, so deleting the reply frees all
    // three.
    file->setParent(form);
    form->append(textPart(kProductField, QCoreApplication::applicationName()));
    form->append(textPart(kVersionField, QCoreApplication::applicationVersion()));
    form->append(filePart(kDumpField, QFileInfo(path).fileName(), file));

    QNetworkRequest request(m_uploadUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QString(QCoreApplication::applicationName() + QLatin1Char('/') +
                              QCoreApplication::applicationVersion()));
    // This limit ends a transfer that has stalled, while m_deadline bounds the whole upload, so a
    // slow but steady one is stopped too. A stall arrives as a finished reply with an error, and
    // the dump counts as failed.
    request.setTransferTimeout(kTransferTimeoutMs);
    // Made for the first dump only: every start looks, and a network manager is costly to make
    // before the first window.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_reply = m_network->post(request, form);
    form->setParent(m_reply);
    m_currentPath = path;
    m_answerBytes = 0;
    // Qt reads no further ahead than this, so an endless answer costs no memory. A POST
    // starts in Qt's network thread only at the next turn of the event loop, and a size set
    // before that never reaches it (that thread then reads as fast as the server writes):
    // the size is set again once the request has started.
    m_reply->setReadBufferSize(kAnswerCapBytes);
    QMetaObject::invokeMethod(m_reply, [reply = m_reply] {
        if (reply)
            reply->setReadBufferSize(kAnswerCapBytes);
    }, Qt::QueuedConnection);
    connect(m_reply, &QNetworkReply::readyRead, this, &CrashDumpUploader::discardAnswer);
    connect(m_reply, &QNetworkReply::finished, this, [this] { conclude(true); });
    m_deadline.start(m_deadlineMs);
}

void CrashDumpUploader::discardAnswer()
{
    // Skipping empties the read buffer, without which Qt would stop reading at the buffer's limit
    // and the answer would never reach its end.
    m_answerBytes += m_reply->skip(m_reply->bytesAvailable());
    // An answer of exactly 65536 bytes may still end by itself; one more byte ends the upload
    // here. That counts as in time, so a 2xx status already received still gets the dump deleted.
    if (m_answerBytes > kAnswerCapBytes)
        conclude(true);
}

void CrashDumpUploader::conclude(bool inTime)
{
    m_deadline.stop();
    QNetworkReply *reply = m_reply;
    // Cleared before anything else can run, so a second call for the same upload returns below and
    // neither reports the dump twice nor starts two successors.
    m_reply.clear();
    if (!reply)
        return;
    // Disconnected before the abort below, which emits finished() and would otherwise call back
    // into this object.
    reply->disconnect(this);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status and error are read before the abort as well, since aborting sets an error of its own
    // and would make a taken dump look failed. Past the deadline the dump counts as failed even
    // with a 2xx status.
    const bool taken = inTime && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (reply->isRunning())
        reply->abort();
    // Deleted later rather than now, because this method can be running inside one of the reply's
    // own signals.
    reply->deleteLater();
    // A dump that was taken but cannot be deleted is reported as failed: the file is still there
    // and will be found by the next start.
    if (taken && QFile::remove(m_currentPath)) {
        emit dumpUploaded(m_currentPath);
    } else {
        if (!inTime)
            KLOG(Logger::Warning, QStringLiteral("crash dump upload passed its deadline: ") + m_currentPath);
        emit dumpFailed(m_currentPath);
    }
    postNext();
}
