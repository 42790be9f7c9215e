/*
 * Runs package downloads one at a time over a queue shared with other downloads. m_current is the
 * package handed to that queue, and m_queue holds those waiting, in order of arrival. The queue's
 * signals come back to the slots here, which use isCurrent to drop reports about other addresses.
 * When the current package finishes or is cancelled, it is cleared, then reported, and then the
 * next one is started.
 */
#include "stickers/StickerPackageDownloader.h"

#include "files/DownloadManager.h"
#include "stickers/StickerArchive.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

// A package may bring what its installer takes at most, and comes only from the service's
// own hosts (asked for by a click, but at an address a server named).
QNetworkRequest packageRequest(const QString &url)
{
    // Parsed in the same mode as in isCurrent, so that a link is read alike in both places.
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    Downloader::setMaxBytes(request, StickerArchive::kMaxTotalBytes);
    return request;
}

} // namespace

StickerPackageDownloader::StickerPackageDownloader(DownloadManager *queue, QObject *parent)
    : QObject(parent), m_downloads(queue ? queue : DownloadManager::stickerInstance())
{
    connect(m_downloads, &DownloadManager::downloadProgress, this, &StickerPackageDownloader::downloadProgress);
    connect(m_downloads, &DownloadManager::downloadFinished, this, &StickerPackageDownloader::downloadFinished);
    connect(m_downloads, &DownloadManager::downloadCanceled, this, &StickerPackageDownloader::downloadCancelled);
}

void StickerPackageDownloader::downloadPackage(const QString &packageId, const QString &url)
{
    const StickerPackageDownloadPair pair(packageId, url);
    if (pair.isEmpty() || isQueued(pair))
        return;
    if (m_current.isEmpty()) {
        // Set before the start, so a report sent during that call would already match.
        m_current = pair;
        m_downloads->startDownload(packageRequest(url));
        return;
    }
    m_queue.append(pair);
}

void StickerPackageDownloader::cancelDownload(const QString &packageId)
{
    if (!hasPackage(packageId))
        return;
    if (m_current.packageId() == packageId) {
        // The queue reports nothing back for a cancellation asked of it.
        m_downloads->cancelDownload(m_current.url());
        endCurrent();
        return;
    }
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).packageId() == packageId) {
            m_queue.removeAt(i);
            return;
        }
    }
}

bool StickerPackageDownloader::hasPackage(const QString &packageId) const
{
    if (!m_current.isEmpty() && m_current.packageId() == packageId)
        return true;
    for (const StickerPackageDownloadPair &pair : m_queue) {
        if (pair.packageId() == packageId)
            return true;
    }
    return false;
}

bool StickerPackageDownloader::isQueued(const StickerPackageDownloadPair &pair) const
{
    return (!m_current.isEmpty() && m_current == pair) || m_queue.contains(pair);
}

bool StickerPackageDownloader::fillInstallationData(StickerPackageInfoAndInstallationData &data) const
{
    if (!hasPackage(data.id()))
        return false;
    data.setInstallationState(StickerPackageInfoAndInstallationData::OnItsWay);
    // m_current's figures belong to one package, so a queued one has none, and a total of 0 means
    // none is known yet. Both cases give 0 of 1, so a share can be computed without dividing by
    // zero.
    const bool reported = m_current.packageId() == data.id() && m_current.total() != 0;
    data.setDownloaded(reported ? m_current.downloaded() : 0);
    data.setTotal(reported ? m_current.total() : 1);
    return true;
}

bool StickerPackageDownloader::isCurrent(const QString &url) const
{
    // The queue reports the URL as it parsed it, which may differ in form from the link.
    return !m_current.isEmpty()
            && (url == m_current.url() || QUrl(url, QUrl::TolerantMode) == QUrl(m_current.url(), QUrl::TolerantMode));
}

void StickerPackageDownloader::downloadCancelled(QString url)
{
    // Other downloads in the shared queue report through the same signal.
    if (isCurrent(url))
        endCurrent();
}

void StickerPackageDownloader::downloadProgress(QString url, qlonglong downloaded, qlonglong total)
{
    if (!isCurrent(url))
        return;
    m_current.setDownloaded(downloaded);
    m_current.setTotal(total);
    emit packageDownloadProgress(m_current);
}

void StickerPackageDownloader::downloadFinished(QString url, QString contentDisposition, QString dataFileName)
{
    Q_UNUSED(contentDisposition)
    if (!isCurrent(url))
        return;
    // Copied and cleared before the signal: a directly connected listener then finds no current
    // package and may call downloadPackage, which starts its own at once.
    const StickerPackageDownloadPair finished = m_current;
    m_current.clear();
    emit packageDownloadFinished(finished, dataFileName);
    startNextDownload();
}

void StickerPackageDownloader::endCurrent()
{
    const StickerPackageDownloadPair cancelled = m_current;
    m_current.clear();
    emit packageDownloadCanceled(cancelled);
    startNextDownload();
}

void StickerPackageDownloader::startNextDownload()
{
    // A listener of the signal just sent may have started a download already; starting another
    // here would overwrite m_current and lose track of it.
    if (!m_current.isEmpty() || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_downloads->startDownload(packageRequest(m_current.url()));
}
