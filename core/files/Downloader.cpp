#include "files/Downloader.h"

#include "files/FileNamingPattern.h"
#include "network/FileServerTrust.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/DataBase.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/RandomString.h"

#include <QDir>
#include <QNetworkAccessManager>

namespace {

const QString kTempFolder = QStringLiteral("tmpDownloads");
const QByteArray kContentDisposition = "Content-Disposition";
// Makes the temporary name of each request unique, whatever its URL's file name.
constexpr int kTempPrefixLength = 12;
// The last network-layer (and proxy) error code of QNetworkReply.
constexpr int kLastNetworkLayerError = 199;

bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    return error >= 1 && error <= kLastNetworkLayerError;
}

} // namespace

Downloader::Downloader(QObject *parent)
    : QObject(parent), m_retryTimer(this), m_timeoutTimer(this), m_file(this)
{
    m_retryTimer.setSingleShot(true);
    m_timeoutTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &Downloader::retryTimeout);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &Downloader::downloadTimeout);
}

QString Downloader::tempFolder()
{
    return DataBase::dataFolder() + QLatin1Char('/') + kTempFolder;
}

QString Downloader::url() const
{
    return m_request.url().toString();
}

bool Downloader::start(const QNetworkRequest &request)
{
    m_request = request;
    const QString name = FileNamingPattern::urlFileName(url());
    if (url().isEmpty() || name.isEmpty()) {
        m_request = QNetworkRequest(QUrl());
        return false;
    }
    PrivatePaths::makeFolder(tempFolder());
    m_file.setFileName(FileNamingPattern::pathInFolder(
            QDir(tempFolder()), randomString(kTempPrefixLength) + QLatin1Char('_') + name));
    if (!openFile()) {
        m_request = QNetworkRequest(QUrl());
        return false;
    }
    m_retryCount = 0;
    sendRequest();
    m_timeoutTimer.start(m_timing.inactivityMs);
    return true;
}

bool Downloader::openFile()
{
    m_file.close();
    // Straight to the file: the reply already hands over large pieces.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void Downloader::sendRequest()
{
    releaseReply();
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request = m_request;
    request.setHeader(QNetworkRequest::UserAgentHeader, DeviceInfoProvider::userAgent());
    // Redirects are not followed: the file comes from the address asked for or not at all.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FileServerTrust::apply(request);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::downloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::downloadFinished);
}

void Downloader::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void Downloader::releaseManager()
{
    if (!m_manager)
        return;
    // Possibly called from one of its replies' signals: deleted once that returns.
    m_manager->disconnect(this);
    m_manager->deleteLater();
    m_manager.clear();
}

void Downloader::readyRead()
{
    if (m_reply && sender() == m_reply)
        writeAvailable();
}

bool Downloader::writeAvailable()
{
    const QByteArray data = m_reply->readAll();
    if (m_file.write(data) == data.size())
        return true;
    KLOG(Logger::Warning, QStringLiteral("download of %1 could not be written to %2")
                                  .arg(url(), m_file.fileName()));
    stop(true);
    return false;
}

void Downloader::downloadProgress(qint64 received, qint64 total)
{
    if (m_request.url().isEmpty() || (received == 0 && total == 0))
        return;
    m_timeoutTimer.start(m_timing.inactivityMs);
    emit progress(url(), received, total);
}

void Downloader::downloadFinished()
{
    if (!m_reply || sender() != m_reply)
        return;
    QNetworkReply *reply = m_reply;
    if (reply->error() != QNetworkReply::NoError) {
        const QNetworkReply::NetworkError error = reply->error();
        releaseReply();
        handleError(error);
        return;
    }
    const QByteArray rawDisposition = reply->rawHeader(kContentDisposition);
    const QString contentDisposition =
            QString::fromUtf8(rawDisposition.constData(),
                              int(qstrnlen(rawDisposition.constData(), uint(rawDisposition.size()))));
    if (!writeAvailable())
        return;
    releaseReply();
    m_file.flush();
    const qint64 size = m_file.size();
    m_file.close();
    if (size <= 0 || contentDisposition.isEmpty()) {
        handleError(QNetworkReply::UnknownServerError);
        return;
    }
    m_retryTimer.stop();
    m_timeoutTimer.stop();
    const QString finishedUrl = url();
    const QString fileName = m_file.fileName();
    // The file is the listener's now: nothing here may remove it.
    m_file.setFileName(QString());
    // Idle before anyone hears of it: a listener may start the next download at once.
    m_request = QNetworkRequest(QUrl());
    emit finished(finishedUrl, contentDisposition, fileName);
    emit readyForNextDownload();
}

void Downloader::handleError(QNetworkReply::NetworkError error)
{
    m_file.close();
    if (error == QNetworkReply::ProtocolUnknownError) {
        stop(true);
        return;
    }
    if (m_retryCount < m_timing.maxRetries) {
        // A broken connection is not handed to the next try.
        releaseManager();
        m_retryTimer.start(m_timing.retryMs);
        return;
    }
    if (isNetworkLayerError(error)) {
        const QString failedUrl = url();
        stop(false);
        emit networkError(failedUrl);
        return;
    }
    stop(true);
}

void Downloader::retryTimeout()
{
    if (m_request.url().isEmpty())
        return;
    if (m_retryCount >= m_timing.maxRetries || !openFile()) {
        stop(true);
        return;
    }
    sendRequest();
    ++m_retryCount;
}

void Downloader::downloadTimeout()
{
    stop(true);
}

void Downloader::stop(bool emitCanceled)
{
    releaseReply();
    releaseManager();
    m_retryTimer.stop();
    m_timeoutTimer.stop();
    const QString stoppedUrl = url();
    m_request = QNetworkRequest(QUrl());
    // A partial file is of no use to anyone, and its name is never used again.
    if (m_file.isOpen() || m_file.exists()) {
        m_file.close();
        m_file.remove();
    }
    if (emitCanceled)
        emit canceled(stoppedUrl);
}
