#pragma once

#include "network/NetworkHandlerBase.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QSaveFile;

// Keeps the client current: asks the update server for the newest version's description,
// downloads its package into the update folder, remembers it in the encrypted state file,
// announces it, and installs it only once its signature holds (at the user's request, or
// at start when forced) by writing the new program beside this one and handing over with
// exit code 10. One per process, made by main on the GUI thread; lives until main returns.
class UpdateDownloader : public QObject
{
    Q_OBJECT
public:
    enum UpdateStatus {
        DownloadStart = 0,
        Downloading = 1,
        DownloadFinished = 2,
        DownloadCancelled = 3,
        Extracting = 4,
        UpdateError = 5
    };
    Q_ENUM(UpdateStatus)

    // How long the cycle waits; tests shorten them.
    struct Timings {
        int retryMs = 60000;        // after start and after a failed request
        int idleMs = 3600000;       // after a check that finds nothing to download
        int notifyMs = 10000;       // from start to the announcement of a ready update
        // How long the description request may take, as a web-API request may.
        int requestTimeoutMs = NetworkHandlerBase::kDefaultTimeoutMs;
    };
    // Where the update goes and what it replaces; tests point them at a temporary folder.
    struct Installation {
        QString updateFolder;       // holds "kda.up", "appUpdate.Info", "updateDescription.txt"
        QString updateProgram;      // "a.exe" in the application folder
        QString installedProgram;   // the running executable
        QString version;            // this build's version text
    };
    // What a package reply may be at most, unless set otherwise.
    static constexpr qint64 kMaxPackageReplyBytes = 512ll * 1024 * 1024;

    explicit UpdateDownloader(QObject *parent = nullptr);
    ~UpdateDownloader() override;

    void setTimings(const Timings &timings) { m_timings = timings; }
    void setInstallation(const Installation &installation) { m_installation = installation; }
    void setMaxPackageBytes(qint64 bytes) { m_maxPackageBytes = bytes; }
    const Installation &installation() const { return m_installation; }
    static Installation defaultInstallation();

    // True when a downloaded forced update was installed and its program started; the
    // caller then ends the run.
    bool initUpdateCheck();
    // Decodes the downloaded package, checks its signature, writes the new program and
    // asks the event loop to end with exit code 10; false when any step fails.
    bool UpdateApp();

    // "1.0.15" -> 1000015; anything but three decimal parts gives 0. 64 bits, so a large
    // first part does not overflow; a part that is negative or too large counts as 0.
    static qint64 versionToNumber(const QString &version);

    QString updateInfoFilePath() const;
    QString updateFilePath() const;
    QString updateDescriptionFilePath() const;
    // The description file of the default installation, which the main window shows once
    // after the relaunch into a new version, and whether it is there.
    static QString defaultDescriptionFilePath();
    static bool descriptionFileExists();

signals:
    void updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes);
    void webSiteupdateIsAvailable();
    // The cycle's next check: its delay in ms, or -1 when none follows in this run (yet).
    void nextCheck(int delayMs);

public slots:
    void checkUpdate();
    void startUpdate(const QString &appVersion);
    void checkAndUpdateAppByUser();
    void notifyUI();

private slots:
    void infoArrived(const QByteArray &body);
    void infoFailed();
    void downloadFinished(QNetworkReply *reply);
    void packageDataArrived();

private:
    struct LocalUpdate {
        QString appVersion;
        bool forceUpdate = false;
        QString description;
    };

    bool isNewerVersion(const QString &version) const;
    void scheduleCheckUpdate(int delayMs);
    void stopChecking();
    void getUpdateInfoFromServer();
    void getUpdateFile(const QString &version);
    bool prossesAppInfo(const QByteArray &body);
    bool shouldUpdateBeDownloaded(const QString &serverVersion, const QString &localVersion);

    QJsonObject readUpdateInfo() const;
    bool saveUpdateInfo(const QJsonObject &info) const;
    bool getLocalUpdateInfo(LocalUpdate *update) const;
    QString getLocalDownloadedUpdateAppVer() const;
    void saveUpdateFileSizeAndHash();
    bool getUpdateFileSizeAndHash(qint64 *size, QString *hash) const;
    bool checkDownloadedUpdateFileIntegrity();
    // Decodes, verifies and writes the new program and its marker; false leaves the
    // package in place unless it is refused.
    bool installProgram();
    void writeUpdateDescription() const;
    void removeLocalUpdate() const;
    void removeFile(const QString &path) const;
    QString updatePath(const QString &name) const;

    Timings m_timings;
    Installation m_installation;
    QString m_baseUrl;
    QString m_descriptionUrl;
    QNetworkAccessManager *network(QNetworkAccessManager *&manager,
                                   void (UpdateDownloader::*finished)(QNetworkReply *));

    // Made for the first check; capped while the description arrives.
    NetworkHandlerBase *m_infoRequest = nullptr;
    QNetworkAccessManager *m_packageManager = nullptr;
    QPointer<QNetworkReply> m_packageReply;
    QSaveFile *m_packageFile = nullptr;
    qint64 m_packageBytes = 0;
    qint64 m_maxPackageBytes = kMaxPackageReplyBytes;
    bool m_packageRefused = false;
    QTimer m_checkTimer;
};
