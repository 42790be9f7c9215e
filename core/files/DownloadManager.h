#pragma once

#include "files/Downloader.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>

// One download queue: refuses duplicates, non-HTTP(S) URLs and, unless the user asked for
// it, a request to a host that is not the service's own; lets its Downloader fetch one
// request at a time under its cap, and broadcasts every outcome with the URL. A request that failed
// at the network layer moves to the back; the queue waits (networkRetryMs) only when every
// request it holds has so failed. Four process-wide queues separate the kinds of files;
// each lives on the application's main thread. startDownload, cancelDownload and setTiming
// may be called from any thread (they then run on the queue's own); the rest on its own.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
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
    // Drops the download of url, current or the first queued one, without any signal.
    void cancelDownload(const QString &url);

    // Whether an equal request (URL, headers, attributes) is current or queued.
    bool isOnQueue(const QNetworkRequest &request) const;
    // Requests held: the current one and the queued ones.
    int pendingCount() const;

signals:
    void downloadProgress(QString url, qint64 received, qint64 total);
    void downloadFinished(QString url, QString contentDisposition, QString downloadFileName);
    void downloadCanceled(QString url);

private slots:
    void finished(QString url, QString contentDisposition, QString downloadFileName);
    void canceled(QString url);
    void startNextDownload();
    void networkError(QString urlString);
    void retryCurrentRequest();

private:
    struct Pending {
        QNetworkRequest request;
        bool failedAtNetwork = false;
    };

    static DownloadManager *createInstance(const char *name, qint64 maxBytes);
    static DownloadManager *queue(int index);
    // Runs `call` on the queue's thread: now when already there, else queued.
    template <typename Call>
    bool elsewhere(Call call);
    void clearCurrentRequest();
    bool hasCurrentRequest() const { return !m_current.url().isEmpty(); }

    Downloader m_downloader;
    QList<Pending> m_queue;
    QNetworkRequest m_current;
    QString m_name;
    QTimer m_retryTimer;
    int m_networkRetryMs = DownloadTiming().networkRetryMs;
};
