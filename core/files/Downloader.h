#pragma once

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
};

// Fetches one request at a time with an HTTP GET, streaming the body into a temporary file
// of its own in "tmpDownloads" of the data folder, and retries a failed try a few times.
// A response counts only with a non-empty body and a Content-Disposition header. Owned by
// its DownloadManager, on the manager's thread. File downloads take this road, not the
// web API's handlers: a file has no reply size cap.
class Downloader : public QObject
{
    Q_OBJECT

public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    void setTiming(const DownloadTiming &timing) { m_timing = timing; }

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
    void readyForNextDownload();
    // Given up after network-layer failures (no connection, refused, reset, TLS, proxy).
    void networkError(QString url);

private slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void retryTimeout();
    void downloadTimeout();
    void readyRead();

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

    DownloadTiming m_timing;
    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QNetworkRequest m_request;
    int m_retryCount = 0;
    QTimer m_retryTimer;
    QTimer m_timeoutTimer;
    QFile m_file;
};
