#include "files/Downloader.h"

#include "files/FileNamingPattern.h"
#include "model/message/FileMessage.h"
#include "network/FileServerTrust.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/DataBase.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/RandomString.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QSet>

#include <limits>

namespace {

const QString kTempFolder = QStringLiteral("tmpDownloads");
const QByteArray kContentDisposition = "Content-Disposition";
// Makes the temporary name of each request unique, whatever its URL's file name.
constexpr int kTempPrefixLength = 12;
// The last network-layer (and proxy) error code of QNetworkReply.
constexpr int kLastNetworkLayerError = 199;
// Where a request keeps what it carries for its downloader.
const auto kMaxBytesAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
const auto kAskedByUserAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 2);
constexpr qint64 kMillisecondsPerSecond = 1000;

bool isNetworkLayerError(QNetworkReply::NetworkError error)
{
    return error >= 1 && error <= kLastNetworkLayerError;
}

// The temporary files the downloads of the process are writing, by absolute path; queues
// live on several threads.
QMutex &heldFilesLock()
{
    static QMutex lock;
    return lock;
}

QSet<QString> &heldFiles()
{
    static QSet<QString> files;
    return files;
}

QString absolute(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

Downloader::Downloader(QObject *parent)
    : QObject(parent), m_defaultMaxBytes(FileMessage::maxFileSize()), m_retryTimer(this), m_timeoutTimer(this),
      m_totalTimer(this), m_stallTimer(this), m_file(this)
{
    m_retryTimer.setSingleShot(true);
    m_timeoutTimer.setSingleShot(true);
    m_totalTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &Downloader::retryTimeout);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &Downloader::downloadTimeout);
    connect(&m_totalTimer, &QTimer::timeout, this, &Downloader::totalTimeout);
    connect(&m_stallTimer, &QTimer::timeout, this, &Downloader::stallCheck);
}

void Downloader::setMaxBytes(QNetworkRequest &request, qint64 bytes)
{
    request.setAttribute(kMaxBytesAttribute, bytes);
}

void Downloader::setAskedByUser(QNetworkRequest &request)
{
    request.setAttribute(kAskedByUserAttribute, true);
}

bool Downloader::isAskedByUser(const QNetworkRequest &request)
{
    return request.attribute(kAskedByUserAttribute).toBool();
}

int Downloader::totalBoundMs(qint64 bytes) const
{
    const qint64 rate = qMax<qint64>(1, m_timing.slowestBytesPerSecond);
    const qint64 bound = m_timing.totalBaseMs + bytes / rate * kMillisecondsPerSecond;
    return int(qMin<qint64>(bound, std::numeric_limits<int>::max()));
}

Downloader::~Downloader()
{
    holdTempFile(QString());
}

QString Downloader::tempFolder()
{
    return DataBase::dataFolder() + QLatin1Char('/') + kTempFolder;
}

bool Downloader::isTempFile(const QString &path)
{
    const QString folder = QDir(tempFolder()).canonicalPath();
    return !folder.isEmpty() && QFileInfo(QFileInfo(path).canonicalFilePath()).path() == folder;
}

int Downloader::clearStrayTempFiles()
{
    QMutexLocker locker(&heldFilesLock());
    int removed = 0;
    const QFileInfoList entries =
            QDir(tempFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (heldFiles().contains(entry.absoluteFilePath()))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
        else
            KLOG(Logger::Warning, QStringLiteral("stray download file could not be removed: ") + entry.fileName());
    }
    return removed;
}

void Downloader::holdTempFile(const QString &path)
{
    QMutexLocker locker(&heldFilesLock());
    heldFiles().remove(absolute(m_file.fileName()));
    m_file.setFileName(path);
    if (!path.isEmpty())
        heldFiles().insert(absolute(path));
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
    holdTempFile(FileNamingPattern::pathInFolder(
            QDir(tempFolder()), randomString(kTempPrefixLength) + QLatin1Char('_') + name));
    if (!openFile()) {
        holdTempFile(QString());
        m_request = QNetworkRequest(QUrl());
        return false;
    }
    m_retryCount = 0;
    const QVariant cap = request.attribute(kMaxBytesAttribute);
    m_maxBytes = cap.isValid() ? qMax<qint64>(0, cap.toLongLong()) : m_defaultMaxBytes;
    sendRequest();
    m_timeoutTimer.start(m_timing.inactivityMs);
    // Progress restarts the inactivity timer, never this one.
    m_sinceStart.start();
    m_totalTimer.start(totalBoundMs(m_maxBytes));
    m_windowBytes = 0;
    m_stallTimer.start(qMax(1, m_timing.stallWindowMs));
    return true;
}

bool Downloader::openFile()
{
    m_file.close();
    m_received = 0;
    // Straight to the file: the reply already hands over large pieces.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
            && PrivatePaths::narrowToOwner(m_file);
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
    // The body goes to the file as it arrives; Qt's network thread reads only this far ahead.
    m_reply->setReadBufferSize(kReadAheadBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::metaDataChanged);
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

void Downloader::metaDataChanged()
{
    if (!m_reply || sender() != m_reply)
        return;
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!declared.isValid() || refusePastCap(declared.toLongLong(), "declares"))
        return;
    // A body of known length gets the time it needs, not the time the cap would.
    const qint64 left = qint64(totalBoundMs(declared.toLongLong())) - m_sinceStart.elapsed();
    if (left < m_totalTimer.remainingTime())
        m_totalTimer.start(int(qMax<qint64>(0, left)));
}

bool Downloader::refusePastCap(qint64 bytes, const char *what)
{
    if (bytes <= m_maxBytes)
        return false;
    KLOG(Logger::Warning, QStringLiteral("download from %1 refused: it %2 more than %3 bytes")
                                  .arg(m_request.url().host(), QLatin1String(what))
                                  .arg(m_maxBytes));
    stop(true);
    return true;
}

bool Downloader::writeAvailable()
{
    // One byte past the cap is enough to refuse: no more is taken.
    const QByteArray data = m_reply->read(qMin(m_maxBytes + 1 - m_received, m_reply->bytesAvailable()));
    m_received += data.size();
    m_windowBytes += data.size();
    if (refusePastCap(m_received, "brings"))
        return false;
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
    m_totalTimer.stop();
    m_stallTimer.stop();
    const QString finishedUrl = url();
    const QString fileName = m_file.fileName();
    // The file is the listener's now: nothing here may remove it.
    holdTempFile(QString());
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

void Downloader::totalTimeout()
{
    KLOG(Logger::Warning, QStringLiteral("download from %1 given up: it took longer than its bound")
                                  .arg(m_request.url().host()));
    stop(true);
}

void Downloader::stallCheck()
{
    const qint64 least = m_timing.leastBytesPerSecond * qMax(1, m_timing.stallWindowMs) / kMillisecondsPerSecond;
    const qint64 brought = m_windowBytes;
    m_windowBytes = 0;
    if (m_request.url().isEmpty() || brought >= least)
        return;
    KLOG(Logger::Warning, QStringLiteral("download from %1 given up as stalled: %2 bytes in %3 ms, less than %4")
                                  .arg(m_request.url().host())
                                  .arg(brought)
                                  .arg(m_timing.stallWindowMs)
                                  .arg(least));
    emit stalled(url());
    stop(true);
}

void Downloader::stop(bool emitCanceled)
{
    releaseReply();
    releaseManager();
    m_retryTimer.stop();
    m_timeoutTimer.stop();
    m_totalTimer.stop();
    m_stallTimer.stop();
    const QString stoppedUrl = url();
    m_request = QNetworkRequest(QUrl());
    // A partial file is of no use to anyone, and its name is never used again.
    if (m_file.isOpen() || m_file.exists()) {
        m_file.close();
        m_file.remove();
    }
    holdTempFile(QString());
    if (emitCanceled)
        emit canceled(stoppedUrl);
}
