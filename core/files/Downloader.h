#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// The intervals of a download queue and its downloader, injectable for tests.
struct DownloadTiming {
    int inactivityMs = 5500;        // no progress for this long gives the download up
    int retryMs = 1000;             // wait before the downloader tries again
    int maxRetries = 5;             // tries after the first, per start
    int networkRetryMs = 30000;     // the queue's wait when every request failed at the network
    // The whole download, its tries together, may take this long plus the time its body
    // needs at the slowest rate still taken for progress: a trickle ends too.
    int totalBaseMs = 60000;
    qint64 slowestBytesPerSecond = 16 * 1024;
    // A download that brings less than the least rate over a whole window is stalled and
    // given up, however often its bytes keep the inactivity timer alive.
    int stallWindowMs = 30000;
    qint64 leastBytesPerSecond = 1024;
};

// Fetches one request at a time with an HTTP GET, streaming the body into a temporary file
// of its own in "tmpDownloads" of the data folder, and retries a failed try a few times.
// A response counts only with a non-empty body and a Content-Disposition header. A body
// past the request's cap (declared or arriving) or a download past its time bound is given
// up at once, its partial file removed; so is one that brings less than the least rate over
// a window (stalled, told before it is canceled). Owned by its DownloadManager, on the
// manager's thread. File downloads take this road, not the web API's handlers.
class Downloader : public QObject
{
    Q_OBJECT

public:
    // The caps of the kinds of file: pictures (message thumbnails, avatars, chat
    // backgrounds, banners, sticker images), and the margin a file message's file may run
    // past the size the message gives.
    static constexpr qint64 kPictureMaxBytes = 8 * 1024 * 1024;
    static constexpr qint64 kFileSizeMarginBytes = 64 * 1024;
    // How far Qt's network thread reads ahead of the file.
    static constexpr qint64 kReadAheadBytes = 1024 * 1024;

    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    void setTiming(const DownloadTiming &timing) { m_timing = timing; }
    // The cap of a request that names none.
    void setDefaultMaxBytes(qint64 bytes) { m_defaultMaxBytes = bytes; }

    // What a request carries for the queue and its downloader beside its URL: the largest
    // body it may bring (without it, its queue's cap), and whether the user asked for it
    // (only then may it go to a host that is not the service's own).
    static void setMaxBytes(QNetworkRequest &request, qint64 bytes);
    static void setAskedByUser(QNetworkRequest &request);
    static bool isAskedByUser(const QNetworkRequest &request);

    // False when the URL is empty, has no file name or the temporary file cannot be made.
    bool start(const QNetworkRequest &request);
    // Ends the current download and removes its partial file; canceled(url) when asked.
    void stop(bool emitCanceled);
    // The current request's URL as text; empty when idle.
    QString url() const;
    // The temporary file of the current download.
    QString tempFilePath() const { return m_file.fileName(); }
    static QString tempFolder();
    // Whether the path names a file in the temporary folder.
    static bool isTempFile(const QString &path);
    // Removes every file of the temporary folder that no download of this process is
    // writing: partial files of a run that was killed, data never put in place. For the
    // start of the run, before any finished download waits for its listener; the number
    // removed.
    static int clearStrayTempFiles();

signals:
    void progress(QString url, qint64 received, qint64 total);
    void finished(QString url, QString contentDisposition, QString downloadFileName);
    void canceled(QString url);
    // Brought too little over a window: canceled(url) follows at once.
    void stalled(QString url);
    void readyForNextDownload();
    // Given up after network-layer failures (no connection, refused, reset, TLS, proxy).
    void networkError(QString url);

private slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void retryTimeout();
    void downloadTimeout();
    void totalTimeout();
    void stallCheck();
    void readyRead();
    void metaDataChanged();

private:
    void sendRequest();
    // Drops the reply of the current try; the access manager too after a failure.
    void releaseReply();
    void releaseManager();
    // Appends what the reply holds to the file; false (download given up) when it cannot.
    bool writeAvailable();
    void handleError(QNetworkReply::NetworkError error);
    bool openFile();
    // Names the current download's file; the process-wide list of files being written
    // follows, so the clearing at start leaves it alone.
    void holdTempFile(const QString &path);
    // Gives the download up, partial file removed, when it is past its cap; true then.
    bool refusePastCap(qint64 bytes, const char *what);
    // The whole download's bound for a body of that many bytes, from its start.
    int totalBoundMs(qint64 bytes) const;

    DownloadTiming m_timing;
    qint64 m_defaultMaxBytes = 0;
    // The current request's cap, and what its current try has brought.
    qint64 m_maxBytes = 0;
    qint64 m_received = 0;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QNetworkRequest m_request;
    int m_retryCount = 0;
    QTimer m_retryTimer;
    QTimer m_timeoutTimer;
    QTimer m_totalTimer;
    // One tick a window; what the window brought, all tries together.
    QTimer m_stallTimer;
    qint64 m_windowBytes = 0;
    QElapsedTimer m_sinceStart;
    QFile m_file;
};
