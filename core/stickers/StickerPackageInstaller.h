#pragma once

#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"
#include "stickers/StickerArchive.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

// Turns downloaded package archives into installed packages, one after another in the
// order they were handed over: the archive waits in the installer's own temporary folder,
// is extracted on the global thread pool into a staging folder beside the install folder,
// its description read and checked, and the staging folder then renamed into place. Every
// package handed over ends with `completed` or `error`. Owned by the sticker manager, on
// its thread.
class StickerPackageInstaller : public QObject
{
    Q_OBJECT

public:
    // One archive and what became of it; the extraction task's argument and result.
    struct Job {
        QString packageId;
        QString archivePath;
        QString installDirectory;
        StickerArchive::Limits limits;
    };
    struct Outcome {
        QString packageId;
        // Holds the checked package; empty after a refusal (the folder is then gone).
        QString stagingPath;
        StickerGroup group;
        QString failure;
    };

    explicit StickerPackageInstaller(QObject *parent = nullptr);
    // Waits for an extraction under way, so that no staging folder is left behind.
    ~StickerPackageInstaller() override;

    // The sticker folder, "/", the package id; empty when the id could not be a folder name
    // or the sticker folder is not set. Any thread.
    static QString getInstallDirectory(const QString &packageId);
    // The description among the archive's files: the name "<id>.xml" at any depth first,
    // else the first name containing it; empty when none.
    static QString findDescriptionFile(const QString &packageId, const QStringList &files);

    // The package being extracted; empty when idle.
    QString currentPackageId() const { return m_current.packageId; }
    // State 1 at 95 of 100 for a package being extracted or waiting for it; false, data
    // unchanged, otherwise.
    bool fillInstallationData(StickerPackageInfoAndInstallationData &data) const;
    // The pool task: extracts into a new staging folder and reads the description there;
    // touches only its job, the sticker folder and the archive.
    static Outcome extractPackage(const Job &job);

signals:
    void error(QString packageId);
    void completed(StickerGroup group);

public slots:
    // Takes the downloaded file (moved into the installer's folder at once) and queues it.
    void downloadFinished(StickerPackageDownloadPair dp, QString dataFileName);

private slots:
    void unzipFinished();

private:
    // The archive's path in the installer's folder, or empty when it could not be moved.
    QString saveTempZipFile(const QString &packageId, const QString &dataFileName);
    void startNextExtraction();
    // Replaces an earlier install of the package by the staging folder.
    bool placeInstall(const Job &job, const Outcome &outcome);
    void fail(const QString &packageId, const QString &why);

    QTemporaryDir m_tempDir;
    QList<Job> m_waiting;
    Job m_current;
    QFutureWatcher<Outcome> m_watcher;
    quint64 m_archiveCount = 0;
};
