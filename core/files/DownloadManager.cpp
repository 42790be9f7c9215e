#include "files/DownloadManager.h"

#include "files/FileNamingPattern.h"
#include "model/message/FileMessage.h"
#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QThread>

namespace {

const QString kHttp = QStringLiteral("http");
const QString kHttps = QStringLiteral("https");

} // namespace

DownloadManager::DownloadManager(const QString &name, QObject *parent)
    : QObject(parent), m_downloader(this), m_name(name), m_retryTimer(this)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &DownloadManager::retryCurrentRequest);
    connect(&m_downloader, &Downloader::progress, this, &DownloadManager::downloadProgress);
    connect(&m_downloader, &Downloader::finished, this, &DownloadManager::finished);
    connect(&m_downloader, &Downloader::canceled, this, &DownloadManager::canceled);
    connect(&m_downloader, &Downloader::readyForNextDownload, this,
            &DownloadManager::startNextDownload);
    connect(&m_downloader, &Downloader::networkError, this, &DownloadManager::networkError);
}

DownloadManager *DownloadManager::createInstance(const char *name, qint64 maxBytes)
{
    auto *manager = new DownloadManager(QString::fromLatin1(name));
    manager->setMaxBytes(maxBytes);
    // Whoever asks first, the queue and its network objects live where the widgets do.
    if (QCoreApplication *app = QCoreApplication::instance())
        manager->moveToThread(app->thread());
    return manager;
}

DownloadManager *DownloadManager::queue(int index)
{
    // Made together on first use (thread-safe), in the order of the accessors below.
    // The queues of pictures hold them to the pictures' cap; a file asks for its own.
    static DownloadManager *const queues[] = {
        createInstance("Main DM", FileMessage::maxFileSize()),
        createInstance("MessageThumbnail DM", Downloader::kPictureMaxBytes),
        createInstance("Sticker DM", Downloader::kPictureMaxBytes),
        createInstance("AvatarThumbnail DM", Downloader::kPictureMaxBytes),
    };
    return queues[index];
}

DownloadManager *DownloadManager::mainInstance()
{
    return queue(0);
}

DownloadManager *DownloadManager::messageThumbnailInstance()
{
    return queue(1);
}

DownloadManager *DownloadManager::stickerInstance()
{
    return queue(2);
}

DownloadManager *DownloadManager::avatarThumbnailInstance()
{
    return queue(3);
}

DownloadManager *DownloadManager::forStorageKind(int storageKind)
{
    switch (storageKind) {
    case FileNamingPattern::AvatarThumbnails:
        return avatarThumbnailInstance();
    case FileNamingPattern::Stickers:
        return stickerInstance();
    case FileNamingPattern::MessageThumbnails:
        return messageThumbnailInstance();
    default:
        return mainInstance();
    }
}

template <typename Call>
bool DownloadManager::elsewhere(Call call)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, call);
    return true;
}

void DownloadManager::setTiming(const DownloadTiming &timing)
{
    if (elsewhere([this, timing] { setTiming(timing); }))
        return;
    m_downloader.setTiming(timing);
    m_networkRetryMs = timing.networkRetryMs;
}

void DownloadManager::setMaxBytes(qint64 bytes)
{
    if (elsewhere([this, bytes] { setMaxBytes(bytes); }))
        return;
    m_downloader.setDefaultMaxBytes(bytes);
}

void DownloadManager::startDownload(const QString &url)
{
    startDownload(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
}

void DownloadManager::startDownload(const QNetworkRequest &request)
{
    if (elsewhere([this, request] { startDownload(request); }))
        return;
    const QUrl url = request.url();
    if (url.isEmpty() || isOnQueue(request))
        return;
    if (url.scheme() != kHttp && url.scheme() != kHttps) {
        KLOG(Logger::Warning, QStringLiteral("%1 refused to fetch %2: not an http or https URL")
                                      .arg(m_name, url.toString()));
        emit downloadCanceled(url.toString());
        return;
    }
    // A peer names the URL: nothing goes to another host (a local network's, this
    // machine's) unless the user asked for it.
    if (!Downloader::isAskedByUser(request) && !ServiceEndpoints::isServiceAddress(url)) {
        KLOG(Logger::Warning, QStringLiteral("%1 refused to fetch %2 unasked: not a host of the service")
                                      .arg(m_name, url.host()));
        emit downloadCanceled(url.toString());
        return;
    }
    m_queue.append(Pending{request, false});
    startNextDownload();
}

void DownloadManager::cancelDownload(const QString &url)
{
    if (elsewhere([this, url] { cancelDownload(url); }))
        return;
    const QUrl parsed(url, QUrl::TolerantMode);
    if (hasCurrentRequest() && parsed == m_current.url()) {
        m_downloader.stop(false);
        clearCurrentRequest();
        startNextDownload();
        return;
    }
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).request.url() == parsed) {
            m_queue.removeAt(i);
            break;
        }
    }
    if (m_queue.isEmpty())
        m_retryTimer.stop();
}

bool DownloadManager::isOnQueue(const QNetworkRequest &request) const
{
    if (hasCurrentRequest() && m_current == request)
        return true;
    for (const Pending &pending : m_queue) {
        if (pending.request == request)
            return true;
    }
    return false;
}

int DownloadManager::pendingCount() const
{
    return m_queue.size() + (hasCurrentRequest() ? 1 : 0);
}

void DownloadManager::startNextDownload()
{
    // A request that cannot start is reported canceled and the next one tried: nothing
    // stalls the queue.
    while (!hasCurrentRequest()) {
        int next = -1;
        for (int i = 0; i < m_queue.size() && next < 0; ++i) {
            if (!m_queue.at(i).failedAtNetwork)
                next = i;
        }
        if (next < 0) {
            if (!m_queue.isEmpty() && !m_retryTimer.isActive())
                m_retryTimer.start(m_networkRetryMs);
            return;
        }
        m_current = m_queue.takeAt(next).request;
        if (m_downloader.start(m_current))
            return;
        const QString url = m_current.url().toString();
        KLOG(Logger::Warning, QStringLiteral("%1 could not start the download of %2").arg(m_name, url));
        clearCurrentRequest();
        emit downloadCanceled(url);
    }
}

void DownloadManager::finished(QString url, QString contentDisposition, QString downloadFileName)
{
    clearCurrentRequest();
    if (downloadFileName.isEmpty())
        emit downloadCanceled(url);
    else
        emit downloadFinished(url, contentDisposition, downloadFileName);
}

void DownloadManager::canceled(QString url)
{
    if (!hasCurrentRequest() || QUrl(url, QUrl::TolerantMode) != m_current.url())
        return;
    clearCurrentRequest();
    emit downloadCanceled(url);
    startNextDownload();
}

void DownloadManager::networkError(QString urlString)
{
    Q_UNUSED(urlString)
    if (!hasCurrentRequest())
        return;
    m_queue.append(Pending{m_current, true});
    clearCurrentRequest();
    startNextDownload();
}

void DownloadManager::retryCurrentRequest()
{
    // The wait is over: every request that failed at the network layer gets another round.
    for (Pending &pending : m_queue)
        pending.failedAtNetwork = false;
    startNextDownload();
}

void DownloadManager::clearCurrentRequest()
{
    m_current = QNetworkRequest(QUrl());
}
