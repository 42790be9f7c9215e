#pragma once

#include "files/Downloader.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

// One download queue: refuses duplicates, non-HTTP(S) URLs and, unless the user asked for
// it, a request to a host that is not the service's own; lets its Downloaders fetch up to
// kLanes requests at once under their caps, and broadcasts every outcome with the URL. A
// host that is not the service's own has one lane at most, so a slow one never holds the
// service's files back; a stalled download is given up. A request that failed at the
// network layer moves to the back and waits (networkRetryMs) before it is tried again. Four
// process-wide queues separate the kinds of files; each lives on the application's main
// thread. startDownload, cancelDownload and setTiming may be called from any thread (they
// then run on the queue's own); the rest on its own.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    // Downloads under way at once.
    static constexpr int kLanes = 3;

    explicit DownloadManager(const QString &name = QString(), QObject *parent = nullptr);

    // "Main DM": user downloads, voice messages, other files and unknown storage kinds.
    static DownloadManager *mainInstance();
    static DownloadManager *messageThumbnailInstance();
    static DownloadManager *stickerInstance();
    static DownloadManager *avatarThumbnailInstance();
    // The queue a storage kind (a `FileNamingPattern::StoragePath` value) downloads through.
    static DownloadManager *forStorageKind(int storageKind);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    void setTiming(const DownloadTiming &timing);
    // The cap of a request that names none (the client's file-size limit unless set).
    void setMaxBytes(qint64 bytes);

    // A GET of the URL (parsed leniently) with no headers of the caller's.
    void startDownload(const QString &url);
    void startDownload(const QNetworkRequest &request);
    // Drops the download of url, one under way or else the first queued one, without any
    // signal.
    void cancelDownload(const QString &url);

    // Whether an equal request (URL, headers, attributes) is under way or queued.
    bool isOnQueue(const QNetworkRequest &request) const;
    // Requests held: those under way and the queued ones.
    int pendingCount() const;
    // Requests under way.
    int runningCount() const;

signals:
    void downloadProgress(QString url, qint64 received, qint64 total);
    void downloadFinished(QString url, QString contentDisposition, QString downloadFileName);
    // The download brought less than the least rate over a window and was given up;
    // downloadCanceled(url) follows at once.
    void downloadStalled(QString url);
    void downloadCanceled(QString url);
    // The download failed at the network layer and waits for the queue's next round; it
    // may still come (downloadFinished) or be given up.
    void downloadWaiting(QString url);

private slots:
    void startNextDownload();
    void retryFailedRequests();

private:
    struct Pending {
        QNetworkRequest request;
        bool failedAtNetwork = false;
    };
    // One downloader and the request it fetches (an empty URL: idle).
    struct Lane {
        Downloader *downloader = nullptr;
        QNetworkRequest request;
        bool isIdle() const { return request.url().isEmpty(); }
    };

    static DownloadManager *createInstance(const char *name, qint64 maxBytes);
    static DownloadManager *queue(int index);
    // Runs `call` on the queue's thread: now when already there, else queued.
    template <typename Call>
    bool elsewhere(Call call);
    void connectLane(int lane);
    void finished(int lane, const QString &url, const QString &contentDisposition, const QString &downloadFileName);
    void canceled(int lane, const QString &url);
    void stalled(int lane, const QString &url);
    void networkError(int lane);
    void clearLane(int lane);
    // A host the user's click alone may fetch from.
    static bool isForeign(const QNetworkRequest &request);
    int foreignRunning() const;
    // The first queued request that may start now; -1 when none.
    int nextStartable() const;

    QVector<Lane> m_lanes;
    QList<Pending> m_queue;
    QString m_name;
    QTimer m_retryTimer;
    int m_networkRetryMs = DownloadTiming().networkRetryMs;
};
