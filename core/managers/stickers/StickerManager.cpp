/*
 * Turns sticker commands into calls on the API client, the downloader and the installer, and their
 * signals back into `commandResponse`. A package goes from link request to download to
 * installation; only a completed installation enters it in the map, the id list and the database.
 * Sticker images take another road: `getStickerUrl` tries the installed file, then the cached
 * URLs, then queues a server request whose answer `urlReady` caches and passes on. The map and the
 * database share `m_lock`, which is not recursive, so the helpers that take it are called with it
 * released, and no signal is emitted while it is held.
 */
#include "managers/stickers/StickerManager.h"

#include "files/FileNamingPattern.h"
#include "model/sticker/StickerMetaTypes.h"
#include "model/sticker/StickerPackageResponse.h"
#include "model/sticker/StickerPaths.h"
#include "platform/Logger.h"
#include "stickers/StickerApi.h"
#include "stickers/StickerPackageDownloader.h"
#include "stickers/StickerPackageInstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace {

const QString kDatabaseName = QStringLiteral("stickerManagerDataBase");
// One string holds the ids of the installed packages, joined by commas. With "12,7" stored there,
// the packages themselves are read from the records "package_12" and "package_7".
const QString kInstalledPackagesKey = QStringLiteral("_installedPackages");
const QString kPackageKeyPrefix = QStringLiteral("package_");
const QChar kIdSeparator = QLatin1Char(',');
const QChar kCacheKeySeparator = QLatin1Char('_');

// Guards creation and deletion of the instance, not the use of a pointer already handed out.
std::mutex s_instanceLock;
StickerManager *s_instance = nullptr;

bool isFollowableLink(const QString &link)
{
    // A bare or relative address has an empty scheme and is refused, as are links such as "file:"
    // or "ftp:".
    const QString scheme = QUrl(link, QUrl::StrictMode).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

StickerManager *StickerManager::instance()
{
    // The constructor runs with this lock held, so nothing it calls may call `instance` again: a
    // std::mutex taken twice by one thread deadlocks.
    const std::lock_guard<std::mutex> locker(s_instanceLock);
    if (!s_instance)
        s_instance = new StickerManager;
    return s_instance;
}

void StickerManager::deleteInstance()
{
    const std::lock_guard<std::mutex> locker(s_instanceLock);
    delete s_instance;
    // Without the reset the next `instance` would hand out the deleted object. Pointers obtained
    // earlier are dangling from here on.
    s_instance = nullptr;
}

// The database has to be open before the last step reads the installed packages from it.
StickerManager::StickerManager()
    : AbstractManager(nullptr)
{
    registerStickerMetaTypes();
    StickerPaths::setStickerFolder(FileNamingPattern::storageFolder(FileNamingPattern::Stickers).absolutePath());
    openDatabase();

    m_api = new StickerApi(this);
    m_downloader = new StickerPackageDownloader(nullptr, this);
    m_installer = new StickerPackageInstaller(this);
    connect(m_api, &StickerApi::urlReady, this, &StickerManager::urlReady);
    connect(m_api, &StickerApi::bannersReady, this, &StickerManager::bannersReady);
    connect(m_api, &StickerApi::stickerPackages, this, &StickerManager::stickerPackages);
    // Package details come back on two roads: those from `viewPackage` leave as the signal
    // `packageInfoReady`, those from `openPackage` go through `openPackageInfo` and answer
    // CMD_StickerPackageInfo with the installation state added.
    connect(m_api, &StickerApi::viewPackageInfo, this, &StickerManager::packageInfoReady);
    connect(m_api, &StickerApi::openPackageInfo, this, &StickerManager::openPackageInfo);
    connect(m_api, &StickerApi::stickerPackageLinks, this, &StickerManager::stickerPackageLinks);
    connect(m_api, &StickerApi::error, this, &StickerManager::apiError);
    connect(m_downloader, &StickerPackageDownloader::packageDownloadProgress, this,
            &StickerManager::packageDownloadProgress);
    // A finished archive goes straight to the installer. The manager hears of the package again
    // through the installer's `completed` or `error`.
    connect(m_downloader, &StickerPackageDownloader::packageDownloadFinished, m_installer,
            &StickerPackageInstaller::downloadFinished);
    connect(m_downloader, &StickerPackageDownloader::packageDownloadCanceled, this,
            &StickerManager::packageDownloadCanceled);
    connect(m_installer, &StickerPackageInstaller::error, this, &StickerManager::installError);
    connect(m_installer, &StickerPackageInstaller::completed, this, &StickerManager::installCompleted);

    loadAllInstalledPackages();
}

// The database, the map and the mutex are members, destroyed after this body has run, so they
// still exist while the installer ends.
StickerManager::~StickerManager()
{
    // The installer waits for its extraction before the rest goes.
    delete m_installer;
}

void StickerManager::openDatabase()
{
    m_database.setDBName(kDatabaseName, true);
}

void StickerManager::loadAllInstalledPackages()
{
    const QStringList ids = installedPackageIds();
    for (const QString &id : ids)
        loadInstalledPackage(id);
}

void StickerManager::loadInstalledPackage(const QString &id)
{
    QJsonObject stored;
    {
        // The inner scope releases the lock before `addLoadedPackage` takes it again.
        const std::lock_guard<std::mutex> locker(m_lock);
        if (!m_database.getJsonObject(packageRecordKey(id), stored))
            return;
    }
    StickerGroup group;
    // A package that cannot be read keeps its id in the stored list but gets no map entry, so
    // `isInstalled` answers false for it and `installedPackageList` leaves it out.
    if (group.fromJson(stored))
        addLoadedPackage(group);
    else
        KLOG(Logger::Warning, QStringLiteral("stored sticker package %1 unreadable, not loaded").arg(id.left(64)));
}

// The installed list and the uninstall are answered before this returns. Package details, market
// lists and banners are answered when the API client signals their arrival, and unknown commands
// are ignored.
void StickerManager::processCommand(Command command, QVariant inputs)
{
    switch (command) {
    case CMD_StickerPackageInfo:
        m_api->openPackage(inputs.toString());
        break;
    case CMD_StickerPackageDownload:
        requestPackageLink(inputs.toString());
        break;
    case CMD_StickerCancelDownload:
        cancelDownloadingPackage(inputs.toString());
        break;
    case CMD_StickerUninstall:
        uninstallPackage(inputs.toString());
        break;
    case CMD_InstalledStickers:
        emit commandResponse(CMD_InstalledStickers, QVariant::fromValue(installedPackageList()));
        break;
    case CMD_StickerBanners:
        startGetBanners();
        break;
    case CMD_StickerPackages:
        // Input of another type is replaced by a default request, whose type then decides whether
        // a list is asked for.
        processStickerPackageRequest(inputs.canConvert<StickerPackageRequest>()
                                             ? inputs.value<StickerPackageRequest>()
                                             : StickerPackageRequest());
        break;
    default:
        break;
    }
}

void StickerManager::startLoading()
{
    emit loadingFinished();
}

void StickerManager::knockStart()
{
    removeAllDbs();
    emit knockFinished();
}

void StickerManager::removeAllDbs()
{
    // Removal, clearing and reopening happen under one lock, so a `getStickerUrl` on the GUI
    // thread sees the state before or after, never a removed database. `openDatabase` takes no
    // lock itself and can be called here.
    const std::lock_guard<std::mutex> locker(m_lock);
    m_database.remove();
    m_installedPackages.clear();
    openDatabase();
}

// --- download and installation

void StickerManager::requestPackageLink(const QString &packageId)
{
    m_api->packageDownloadLinks(packageId);
    // While the id stands in this list, a cancel is only remembered and the package details say
    // OnItsWay, because the downloader has not been given the package yet.
    m_packageLinkRequests.append(packageId);
}

void StickerManager::stickerPackageLinks(QString packageId, QHash<StickerResolution::Resolution, QString> packageLinks)
{
    m_packageLinkRequests.removeOne(packageId);
    // A cancel made while the link was awaited takes effect here: one mark is used up, nothing is
    // downloaded and no answer is sent.
    if (m_cancelledPackageDownloads.removeOne(packageId))
        return;
    const QString link = choosePackageLink(packageLinks);
    if (link.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("sticker package %1 came without a usable link").arg(packageId.left(64)));
        reportRefusal(packageId);
        return;
    }
    m_downloader->downloadPackage(packageId, link);
}

QString StickerManager::choosePackageLink(const QHash<StickerResolution::Resolution, QString> &links)
{
    // Installed images are looked for in the "xxhdpi" folder alone.
    const QString preferred = links.value(StickerResolution::Xxhdpi);
    // The scheme is checked here too, so an "xxhdpi" entry with, say, a "file:" link falls through
    // to the other resolutions instead of ending the search.
    if (!preferred.isEmpty() && isFollowableLink(preferred))
        return preferred;
    QList<StickerResolution::Resolution> resolutions = links.keys();
    // The keys of a QHash come in no fixed order; sorting makes the choice repeatable and puts the
    // lowest resolution value first.
    std::sort(resolutions.begin(), resolutions.end());
    for (StickerResolution::Resolution resolution : resolutions) {
        const QString link = links.value(resolution);
        if (!link.isEmpty() && isFollowableLink(link))
            return link;
    }
    return QString();
}

// Failures part by request type: a sticker image becomes `stickerUrlFailed`, a package link
// becomes a refusal, and other requests end without an answer.
void StickerManager::apiError(StickerApiRequest req)
{
    if (req.type() == StickerApiRequest::SRT_StickerDownload) {
        emit stickerUrlFailed(StickerApi::stickerOfUrlRequest(req));
        return;
    }
    if (req.type() != StickerApiRequest::SRT_PackageDownload)
        return;
    m_packageLinkRequests.removeOne(req.index());
    // A package the user cancelled meanwhile has already been let go.
    if (!m_cancelledPackageDownloads.removeOne(req.index()))
        reportRefusal(req.index());
}

void StickerManager::cancelDownloadingPackage(const QString &packageId)
{
    // Before the link has arrived there is no download to stop, so the id is marked and
    // `stickerPackageLinks` or `apiError` ends the matter later.
    if (m_packageLinkRequests.contains(packageId)) {
        m_cancelledPackageDownloads.append(packageId);
        return;
    }
    // The id is set only around the call, because `packageDownloadCanceled` compares against it to
    // tell the user's cancel from other ends of a download. This relies on the downloader
    // signalling before `cancelDownload` returns.
    m_cancelling = packageId;
    m_downloader->cancelDownload(packageId);
    m_cancelling.clear();
}

void StickerManager::packageDownloadCanceled(StickerPackageDownloadPair downloadPair)
{
    if (downloadPair.packageId() != m_cancelling)
        reportRefusal(downloadPair.packageId());
}

void StickerManager::reportRefusal(const QString &packageId)
{
    emit commandResponse(CMD_StickerCancelDownload, packageId);
}

void StickerManager::packageDownloadProgress(StickerPackageDownloadPair downloadPair)
{
    emit commandResponse(CMD_StickerDownloadProgress, QVariant::fromValue(downloadPair));
}

void StickerManager::installCompleted(StickerGroup stickerGroup)
{
    if (stickerGroup.isEmpty())
        return;
    // The map, the id list and the record are all written before the two signals, so a receiver
    // that asks for the installed packages at once already finds this one. Installing a package
    // again replaces its map entry and record without doubling its id.
    addLoadedPackage(stickerGroup);
    addInstalledPackageId(stickerGroup.packageNumber());
    storePackage(stickerGroup);
    emit commandResponse(CMD_StickerPackageAdded, QVariant::fromValue(stickerGroup));
    emit commandResponse(CMD_StickerInstalled, stickerGroup.packageNumber());
}

void StickerManager::installError(QString id)
{
    reportRefusal(id);
}

// --- uninstalling and the installed list

void StickerManager::uninstallPackage(const QString &packageId)
{
    // The files go first: their folder is looked up in the map, and unloading the package earlier
    // would leave them on the disk with no way to find them here.
    deletePackageFiles(packageId);
    unloadPackage(packageId);
    forgetInstalledPackage(packageId);
    emit commandResponse(CMD_StickerUninstall, packageId);
}

void StickerManager::deletePackageFiles(const QString &id)
{
    QString folder;
    {
        // Only the path is read under the lock. Deleting a folder can take long, and the GUI
        // thread would wait for it in `getStickerUrl`.
        const std::lock_guard<std::mutex> locker(m_lock);
        const auto found = m_installedPackages.constFind(id);
        if (found == m_installedPackages.constEnd())
            return;
        // Empty when the package number could not be a folder name.
        folder = found->packageDirectory();
    }
    // An empty path must not reach QDir, which takes it as the current directory and would empty
    // that instead.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
}

void StickerManager::unloadPackage(const QString &id)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_installedPackages.remove(id);
}

void StickerManager::forgetInstalledPackage(const QString &id)
{
    QStringList ids = installedPackageIds();
    if (ids.removeOne(id))
        saveInstalledPackageIds(ids);
    // Taken only now because both list helpers above lock for themselves. The record is removed
    // even when the id was not in the list.
    const std::lock_guard<std::mutex> locker(m_lock);
    m_database.removeKey(packageRecordKey(id));
}

QList<StickerGroup> StickerManager::installedPackageList() const
{
    // Read before the lock, which `installedPackageIds` takes itself. Walking the ids keeps the
    // stored order, where the map would sort by text: "9,10" gives 9 then 10, the map 10 then 9.
    const QStringList ids = installedPackageIds();
    QList<StickerGroup> list;
    const std::lock_guard<std::mutex> locker(m_lock);
    for (const QString &id : ids) {
        const auto found = m_installedPackages.constFind(id);
        if (found != m_installedPackages.constEnd())
            list.append(*found);
    }
    return list;
}

// --- package details, lookups and market lists

void StickerManager::openPackageInfo(StickerPackageInfo info)
{
    emit commandResponse(CMD_StickerPackageInfo, QVariant::fromValue(installationData(info)));
}

StickerPackageInfoAndInstallationData StickerManager::installationData(const StickerPackageInfo &info) const
{
    StickerPackageInfoAndInstallationData data(info);
    const QString id = info.id();
    // The stages are tried in order and the first match wins, so an installed package that is
    // being fetched again still shows as Installed.
    if (isInstalled(id)) {
        data.setInstallationState(StickerPackageInfoAndInstallationData::Installed);
    } else if (m_packageLinkRequests.contains(id)) {
        data.setInstallationState(StickerPackageInfoAndInstallationData::OnItsWay);
        // No size is known before the link arrives; 0 of 1 reads as nothing fetched yet and keeps
        // the total from being zero.
        data.setDownloaded(0);
        data.setTotal(1);
    } else if (!m_downloader->fillInstallationData(data)) {
        m_installer->fillInstallationData(data);
    }
    return data;
}

void StickerManager::processStickerLookUp(const LookupResult &lookupResult)
{
    if (lookupResult.type() != LookupResult::StickerPackageData)
        return;
    StickerPackage package;
    if (!package.fromJson(lookupResult.metaData())) {
        KLOG(Logger::Warning, QStringLiteral("sticker lookup without a readable package"));
        return;
    }
    // Only the id is used from the lookup. The details are asked of the server and arrive through
    // `openPackageInfo`.
    m_api->openPackage(package.id());
}

void StickerManager::processStickerPackageRequest(const StickerPackageRequest &request)
{
    if (request.type() == StickerPackageRequest::Newest)
        startNewestStickers(request.offset(), request.count());
    else if (request.type() == StickerPackageRequest::MostDownloaded)
        startMostDownloadedStickers(request.offset(), request.count());
}

void StickerManager::stickerPackages(StickerApiRequest::RequestType type, QList<StickerPackage> packages, QString index)
{
    Q_UNUSED(index)
    if (type == StickerApiRequest::SRT_BrowseDownloads)
        answerStickerPackages(StickerPackageRequest::MostDownloaded, packages);
    else if (type == StickerApiRequest::SRT_BrowseDate)
        answerStickerPackages(StickerPackageRequest::Newest, packages);
}

void StickerManager::answerStickerPackages(int listType, const QList<StickerPackage> &packages)
{
    StickerPackageResponse response;
    // The response carries the list type, offset 0 and the number of packages received, whatever
    // offset and count were asked for.
    response.setRequest(StickerPackageRequest(listType, 0, packages.size()));
    response.setPackages(packages);
    emit commandResponse(CMD_StickerPackages, QVariant::fromValue(response));
}

void StickerManager::bannersReady(QList<StickerBanner> banners)
{
    emit commandResponse(CMD_StickerBanners, QVariant::fromValue(banners));
}

void StickerManager::startBrowseCategories()
{
    m_api->browseCategories();
}

void StickerManager::startFreeStickers(int offset, int count)
{
    m_api->freeStickers(offset, count);
}

void StickerManager::startMostDownloadedStickers(int offset, int count)
{
    m_api->mostDownloadedStickers(offset, count);
}

void StickerManager::startMostStarredStickers(int offset, int count)
{
    m_api->mostStarredStickers(offset, count);
}

void StickerManager::startNewestStickers(int offset, int count)
{
    m_api->newestStickers(offset, count);
}

void StickerManager::startViewPackage(const QString &id)
{
    m_api->viewPackage(id);
}

void StickerManager::startPackageDownload(const QString &id)
{
    m_api->packageDownloadLinks(id);
}

void StickerManager::startSetStarsForPackage(const QString &id, int stars)
{
    m_api->setStarsForPackage(id, stars);
}

void StickerManager::startGetBanners()
{
    m_api->getBanners();
}

// --- sticker images

bool StickerManager::getStickerUrl(const MessageStickerInfo &info, StickerUrl &sUrl, QString &localPath)
{
    localPath.clear();
    QString imagePath;
    QJsonObject cached;
    bool isCached = false;
    {
        // One lock covers the map and the cache, so both are read in the same state even if the
        // core thread is uninstalling the package.
        const std::lock_guard<std::mutex> locker(m_lock);
        const auto found = m_installedPackages.constFind(info.stickerPackageId());
        if (found != m_installedPackages.constEnd() && found->containsSticker(info.stickerId()))
            imagePath = found->stickerOriginalImagePath(info.stickerId());
        // A package can be loaded while its image is gone from the disk; the cached URLs then
        // serve the sticker.
        if (imagePath.isEmpty() || !QFileInfo::exists(imagePath))
            isCached = m_database.getJsonObject(stickerUrlCacheKey(info), cached);
        else
            localPath = imagePath;
    }
    if (!localPath.isEmpty())
        return true;
    if (isCached) {
        // The sticker's identity is taken from the request, since the cached record is read for
        // its URLs only.
        sUrl.setStickerInfo(info);
        sUrl.urlsFromJson(cached);
        return true;
    }
    // The server client belongs to the core thread.
    QMetaObject::invokeMethod(this, [this, info] { m_api->requestStickerUrl(info); }, Qt::QueuedConnection);
    // Here `localPath` is empty and `sUrl` is as the caller passed it in.
    return false;
}

void StickerManager::renewStickerUrl(const MessageStickerInfo &info)
{
    {
        // Dropped before the server is asked, so that a `getStickerUrl` in the meantime misses the
        // cache instead of getting the failed addresses again.
        const std::lock_guard<std::mutex> locker(m_lock);
        m_database.removeKey(stickerUrlCacheKey(info));
    }
    // The server client belongs to the core thread.
    QMetaObject::invokeMethod(this, [this, info] { m_api->requestStickerUrl(info); }, Qt::QueuedConnection);
}

void StickerManager::urlReady(StickerUrl sUrl)
{
    // An answer without any URL is not kept: it would break the sticker for good. The body
    // waiting for it takes it as a failure.
    if (!sUrl.bestUrl().isEmpty()) {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_database.putJsonObject(stickerUrlCacheKey(sUrl.stickerInfo()), sUrl.urlsToJson());
    }
    // Emitted after the URLs are stored and the lock is released: a receiver may call
    // `getStickerUrl` directly and finds them.
    emit stickerUrlReady(sUrl);
}

// --- records

QStringList StickerManager::installedPackageIds() const
{
    QString stored;
    const std::lock_guard<std::mutex> locker(m_lock);
    if (!m_database.getString(kInstalledPackagesKey, stored))
        return QStringList();
    // Saving an empty list stores an empty string, which a plain split would turn into one empty
    // id. Skipping empty parts gives an empty list again.
    return stored.split(kIdSeparator, Qt::SkipEmptyParts);
}

void StickerManager::saveInstalledPackageIds(const QStringList &ids)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_database.putString(kInstalledPackagesKey, ids.join(kIdSeparator));
}

void StickerManager::addInstalledPackageId(const QString &id)
{
    // Reading and saving take the lock separately, so the list must be changed from one thread
    // only, or one of two changes could be lost.
    QStringList ids = installedPackageIds();
    if (ids.contains(id))
        return;
    ids.append(id);
    saveInstalledPackageIds(ids);
}

void StickerManager::storePackage(const StickerGroup &group)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_database.putJsonObject(packageRecordKey(group.packageNumber()), group.toJson());
}

void StickerManager::addLoadedPackage(const StickerGroup &group)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_installedPackages.insert(group.packageNumber(), group);
}

bool StickerManager::isInstalled(const QString &id) const
{
    // Both are needed: the stored list can name a package whose record could not be loaded.
    if (!installedPackageIds().contains(id))
        return false;
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_installedPackages.contains(id);
}

QString StickerManager::packageRecordKey(const QString &id)
{
    return kPackageKeyPrefix + id;
}

QString StickerManager::stickerUrlCacheKey(const MessageStickerInfo &info)
{
    // Package "12", sticker "345" and version "1" give "12_345_1". With the version in the key, a
    // new version of a sticker misses the URLs cached for the old one.
    return info.stickerPackageId() + kCacheKeySeparator + info.stickerId() + kCacheKeySeparator
            + info.stickerVersion();
}
