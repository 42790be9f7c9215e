#pragma once

#include "model/sticker/StickerPackageDownloadPair.h"
#include "model/sticker/StickerPackageInfoAndInstallationData.h"

#include <QList>
#include <QObject>
#include <QString>

class DownloadManager;

// Fetches sticker package archives one at a time through the sticker download queue, which
// also carries single sticker images, and reports the progress and the finished file of the
// package it has in the queue. Owned by the sticker manager, on its thread.
class StickerPackageDownloader : public QObject
{
    Q_OBJECT

public:
    // The sticker download queue unless another is given (tests).
    explicit StickerPackageDownloader(DownloadManager *queue = nullptr, QObject *parent = nullptr);

    // Starts or queues the archive; an empty or already current or queued pair is ignored.
    void downloadPackage(const QString &packageId, const QString &url);
    // Ends the package's download: the current one with `packageDownloadCanceled`, a
    // queued one silently.
    void cancelDownload(const QString &packageId);
    bool hasPackage(const QString &packageId) const;
    bool isQueued(const StickerPackageDownloadPair &pair) const;
    // State 1 with the current progress (0 of 1 before the first report or while queued);
    // false, data unchanged, when the package is not here.
    bool fillInstallationData(StickerPackageInfoAndInstallationData &data) const;

signals:
    void packageDownloadProgress(StickerPackageDownloadPair downloadPair);
    // dataFileName: the downloaded archive, as the queue reports it.
    void packageDownloadFinished(StickerPackageDownloadPair downloadPair, QString dataFileName);
    void packageDownloadCanceled(StickerPackageDownloadPair downloadPair);

public slots:
    void downloadCancelled(QString url);
    void downloadProgress(QString url, qlonglong downloaded, qlonglong total);
    void downloadFinished(QString url, QString contentDisposition, QString dataFileName);

private:
    // Whether the queue's report is about the current archive.
    bool isCurrent(const QString &url) const;
    void endCurrent();
    void startNextDownload();

    DownloadManager *m_downloads;
    StickerPackageDownloadPair m_current;
    QList<StickerPackageDownloadPair> m_queue;
};
