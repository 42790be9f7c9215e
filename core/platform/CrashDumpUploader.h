#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Posts the crash dumps of a folder, one after another, each once per run, as a multipart
// form; a dump the server took (a 2xx status) is deleted, a failed one stays for the next
// start. The server's answer is never kept, and each upload has an overall deadline. Lives
// on the thread of the event loop that carries its network access.
class CrashDumpUploader : public QObject
{
    Q_OBJECT
public:
    // Overrides the upload address (for test rigs and staging servers).
    static constexpr const char *UploadUrlVariable = "KELVANI_CRASH_REPORT_URL";

    // The address dumps go to: the environment variable, else the user's setting, else the
    // built-in address; an unusable value (not http or https, no host) is passed over.
    static QUrl configuredUploadUrl();
    static QUrl defaultUploadUrl();

    // How long one upload may take in all, its answer included.
    static constexpr int kDefaultUploadDeadlineMs = 60000;
    // Only the status matters: an answer body longer than this ends the upload at once.
    static constexpr qint64 kAnswerCapBytes = 64 * 1024;

    CrashDumpUploader(const QString &dumpFolder, const QUrl &uploadUrl, QObject *parent = nullptr);

    void setUploadDeadline(int milliseconds);

    void start();
    bool isFinished() const;

signals:
    void dumpUploaded(const QString &filePath);
    void dumpFailed(const QString &filePath);
    void finished();

private:
    void postNext();
    void discardAnswer();
    // Ends the running upload: the dump is deleted when the server took it in time.
    void conclude(bool inTime);

    QNetworkAccessManager *m_network = nullptr;
    QString m_dumpFolder;
    QUrl m_uploadUrl;
    QStringList m_pending;
    bool m_finished = false;
    QPointer<QNetworkReply> m_reply;
    QString m_currentPath;
    qint64 m_answerBytes = 0;
    QTimer m_deadline;
    int m_deadlineMs = kDefaultUploadDeadlineMs;
};
