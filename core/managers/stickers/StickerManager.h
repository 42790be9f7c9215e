#pragma once

#include "managers/AbstractManager.h"
#include "model/entity/LookupResult.h"
#include "model/message/MessageStickerInfo.h"
#include "model/sticker/StickerBanner.h"
#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPackage.h"
#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfo.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"
#include "model/sticker/StickerPackageRequest.h"
#include "model/sticker/StickerResolution.h"
#include "model/sticker/StickerUrl.h"
#include "runtime/DataBase.h"
#include "stickers/StickerApiRequest.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

class StickerApi;
class StickerPackageDownloader;
class StickerPackageInstaller;

// The process-wide sticker manager: the installed packages (in memory and in
// "stickerManagerDataBase"), the sticker commands of the interface, the download and
// installation of packages, the market's lists, banners and package details, and the image
// of each sticker a message shows, with the server's answers cached. A package whose road
// ends without an install (its link refused or unusable, its archive not fetched or
// refused) is answered at once with CMD_StickerCancelDownload and its id; the user's own
// cancel is not. Created on first use
// without parent (the central manager asks first, so it lives on the core thread);
// `getStickerUrl` alone is called from the GUI thread, and the data it reads sits behind a
// lock.
class StickerManager : public AbstractManager
{
    Q_OBJECT

public:
    static StickerManager *instance();
    // Destroys the instance; the next `instance` creates a new one.
    static void deleteInstance();
    ~StickerManager() override;

    // Any thread. True with a local path when the installed image exists, true with the
    // cached URLs in sUrl otherwise; false when the URLs were asked of the server (the
    // answer comes as `stickerUrlReady`).
    bool getStickerUrl(const MessageStickerInfo &info, StickerUrl &sUrl, QString &localPath);
    // Any thread. The cached addresses of the sticker failed: they are dropped and the
    // server is asked again (the answer comes as `stickerUrlReady`, a failure as
    // `stickerUrlFailed`).
    void renewStickerUrl(const MessageStickerInfo &info);
    // A lookup that found a sticker package: its details are asked for and come as the
    // answer to CMD_StickerPackageInfo. Results of other kinds are ignored.
    void processStickerLookUp(const LookupResult &lookupResult);

    // The installed packages in stored order (what CMD_InstalledStickers answers).
    QList<StickerGroup> installedPackageList() const;

    void startBrowseCategories();
    void startFreeStickers(int offset, int count);
    void startMostDownloadedStickers(int offset, int count);
    void startMostStarredStickers(int offset, int count);
    void startNewestStickers(int offset, int count);
    void startViewPackage(const QString &id);
    void startPackageDownload(const QString &id);
    void startSetStarsForPackage(const QString &id, int stars);
    void startGetBanners();

    StickerApi *api() const { return m_api; }
    StickerPackageInstaller *installer() const { return m_installer; }

signals:
    void stickerUrlReady(StickerUrl sUrl);
    // The server could not be asked for the sticker's addresses.
    void stickerUrlFailed(MessageStickerInfo info);
    void packageInfoReady(StickerPackageInfo info);

public slots:
    void processCommand(Command command, QVariant inputs) override;
    // The packages were loaded by the constructor: reports ready at once.
    void startLoading() override;
    void knockStart() override;
    // Deletes the database, forgets the installed packages and opens an empty database, so
    // nothing later writes to a closed one. Package files stay.
    void removeAllDbs() override;

private slots:
    void urlReady(StickerUrl sUrl);
    void bannersReady(QList<StickerBanner> banners);
    void stickerPackages(StickerApiRequest::RequestType type, QList<StickerPackage> packages, QString index);
    void openPackageInfo(StickerPackageInfo info);
    void stickerPackageLinks(QString packageId, QHash<StickerResolution::Resolution, QString> packageLinks);
    void apiError(StickerApiRequest req);
    void packageDownloadProgress(StickerPackageDownloadPair downloadPair);
    void installCompleted(StickerGroup stickerGroup);
    void installError(QString id);
    void packageDownloadCanceled(StickerPackageDownloadPair downloadPair);

private:
    StickerManager();

    void openDatabase();
    void loadAllInstalledPackages();
    void loadInstalledPackage(const QString &id);

    void requestPackageLink(const QString &packageId);
    // The package will not be installed: the interface hears it at once.
    void reportRefusal(const QString &packageId);
    void cancelDownloadingPackage(const QString &packageId);
    void uninstallPackage(const QString &packageId);
    void processStickerPackageRequest(const StickerPackageRequest &request);
    // The link the archive is fetched from: "xxhdpi" first, then the lowest resolution with a
    // link; only http and https links count. Empty when none.
    static QString choosePackageLink(const QHash<StickerResolution::Resolution, QString> &links);
    StickerPackageInfoAndInstallationData installationData(const StickerPackageInfo &info) const;
    void answerStickerPackages(int listType, const QList<StickerPackage> &packages);

    // The records; each takes the lock itself.
    QStringList installedPackageIds() const;
    void saveInstalledPackageIds(const QStringList &ids);
    void addInstalledPackageId(const QString &id);
    void storePackage(const StickerGroup &group);
    void addLoadedPackage(const StickerGroup &group);
    bool isInstalled(const QString &id) const;
    void deletePackageFiles(const QString &id);
    void unloadPackage(const QString &id);
    void forgetInstalledPackage(const QString &id);

    static QString packageRecordKey(const QString &id);
    static QString stickerUrlCacheKey(const MessageStickerInfo &info);

    // Guards the database and installedPackages, which the GUI thread reads through
    // getStickerUrl while the core thread changes them. A standard mutex, so that the
    // thread sanitizer sees every hand-over.
    mutable std::mutex m_lock;
    DataBase m_database;
    QMap<QString, StickerGroup> m_installedPackages;

    StickerApi *m_api;
    StickerPackageDownloader *m_downloader;
    StickerPackageInstaller *m_installer;
    // Core thread only.
    QStringList m_packageLinkRequests;
    QStringList m_cancelledPackageDownloads;
    // The package whose download the user is cancelling, while the downloader ends it.
    QString m_cancelling;
};
