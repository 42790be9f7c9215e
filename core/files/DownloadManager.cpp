#include "files/DownloadManager.h"

#include "files/FileNamingPattern.h"
#include "model/message/FileMessage.h"
#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

const QString kHttp = QStringLiteral("http");
const QString kHttps = QStringLiteral("https");

} // namespace

DownloadManager::DownloadManager(const QString &name, QObject *parent)
    : QObject(parent), m_lanes(kLanes), m_name(name), m_retryTimer(this)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &DownloadManager::retryFailedRequests);
    for (int lane = 0; lane < m_lanes.size(); ++lane)
        connectLane(lane);
}

void DownloadManager::connectLane(int lane)
{
    auto *downloader = new Downloader(this);
    m_lanes[lane].downloader = downloader;
    connect(downloader, &Downloader::progress, this, &DownloadManager::downloadProgress);
    connect(downloader, &Downloader::finished, this,
            [this, lane](QString url, QString contentDisposition, QString downloadFileName) {
                finished(lane, url, contentDisposition, downloadFileName);
            });
    connect(downloader, &Downloader::canceled, this, [this, lane](QString url) { canceled(lane, url); });
    connect(downloader, &Downloader::stalled, this, [this, lane](QString url) { stalled(lane, url); });
    connect(downloader, &Downloader::readyForNextDownload, this, &DownloadManager::startNextDownload);
    connect(downloader, &Downloader::networkError, this, [this, lane](QString) { networkError(lane); });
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
    for (Lane &lane : m_lanes)
        lane.downloader->setTiming(timing);
    m_networkRetryMs = timing.networkRetryMs;
}

void DownloadManager::setMaxBytes(qint64 bytes)
{
    if (elsewhere([this, bytes] { setMaxBytes(bytes); }))
        return;
    for (Lane &lane : m_lanes)
        lane.downloader->setDefaultMaxBytes(bytes);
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
    if (url.isEmpty())
        return;
    if (isOnQueue(request)) {
        // Asked for again while it waits after a network failure: it is tried at once.
        for (Pending &pending : m_queue) {
            if (pending.request == request && pending.failedAtNetwork) {
                pending.failedAtNetwork = false;
                startNextDownload();
            }
        }
        return;
    }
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
    for (int lane = 0; lane < m_lanes.size(); ++lane) {
        if (!m_lanes.at(lane).isIdle() && m_lanes.at(lane).request.url() == parsed) {
            m_lanes.at(lane).downloader->stop(false);
            clearLane(lane);
            startNextDownload();
            return;
        }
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
    for (const Lane &lane : m_lanes) {
        if (!lane.isIdle() && lane.request == request)
            return true;
    }
    for (const Pending &pending : m_queue) {
        if (pending.request == request)
            return true;
    }
    return false;
}

int DownloadManager::pendingCount() const
{
    return m_queue.size() + runningCount();
}

int DownloadManager::runningCount() const
{
    return int(std::count_if(m_lanes.cbegin(), m_lanes.cend(), [](const Lane &lane) { return !lane.isIdle(); }));
}

bool DownloadManager::isForeign(const QNetworkRequest &request)
{
    return !ServiceEndpoints::isServiceAddress(request.url());
}

int DownloadManager::foreignRunning() const
{
    return int(std::count_if(m_lanes.cbegin(), m_lanes.cend(),
                             [](const Lane &lane) { return !lane.isIdle() && isForeign(lane.request); }));
}

int DownloadManager::nextStartable() const
{
    // The service's files never wait behind a foreign host's: it has one lane at most.
    const bool foreignLaneTaken = foreignRunning() > 0;
    for (int i = 0; i < m_queue.size(); ++i) {
        const Pending &pending = m_queue.at(i);
        if (!pending.failedAtNetwork && !(foreignLaneTaken && isForeign(pending.request)))
            return i;
    }
    return -1;
}

void DownloadManager::startNextDownload()
{
    // A request that cannot start is reported canceled and the next one tried: nothing
    // stalls the queue.
    for (int lane = 0; lane < m_lanes.size(); ++lane) {
        while (m_lanes.at(lane).isIdle()) {
            const int next = nextStartable();
            if (next < 0)
                break;
            const QNetworkRequest request = m_queue.takeAt(next).request;
            m_lanes[lane].request = request;
            if (m_lanes.at(lane).downloader->start(request))
                break;
            const QString url = request.url().toString();
            KLOG(Logger::Warning, QStringLiteral("%1 could not start the download of %2").arg(m_name, url));
            clearLane(lane);
            emit downloadCanceled(url);
        }
    }
    const bool waitingAfterFailure = std::any_of(m_queue.cbegin(), m_queue.cend(),
                                                 [](const Pending &pending) { return pending.failedAtNetwork; });
    if (waitingAfterFailure && !m_retryTimer.isActive())
        m_retryTimer.start(m_networkRetryMs);
}

void DownloadManager::finished(int lane, const QString &url, const QString &contentDisposition,
                               const QString &downloadFileName)
{
    clearLane(lane);
    if (downloadFileName.isEmpty())
        emit downloadCanceled(url);
    else
        emit downloadFinished(url, contentDisposition, downloadFileName);
}

void DownloadManager::canceled(int lane, const QString &url)
{
    if (m_lanes.at(lane).isIdle())
        return;
    clearLane(lane);
    emit downloadCanceled(url);
    startNextDownload();
}

void DownloadManager::stalled(int lane, const QString &url)
{
    if (!m_lanes.at(lane).isIdle())
        emit downloadStalled(url);
}

void DownloadManager::networkError(int lane)
{
    if (m_lanes.at(lane).isIdle())
        return;
    const QNetworkRequest request = m_lanes.at(lane).request;
    m_queue.append(Pending{request, true});
    clearLane(lane);
    emit downloadWaiting(request.url().toString());
    startNextDownload();
}

void DownloadManager::retryFailedRequests()
{
    // The wait is over: every request that failed at the network layer gets another round.
    for (Pending &pending : m_queue)
        pending.failedAtNetwork = false;
    startNextDownload();
}

void DownloadManager::clearLane(int lane)
{
    m_lanes[lane].request = QNetworkRequest(QUrl());
}
