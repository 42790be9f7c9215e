#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Posts the crash dumps of a folder, one after another, each once per run, as a multipart
// form; a dump the server took is deleted, a failed one stays for the next start. Lives on
// the thread of the event loop that carries its network access.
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

    CrashDumpUploader(const QString &dumpFolder, const QUrl &uploadUrl, QObject *parent = nullptr);

    void start();
    bool isFinished() const;

signals:
    void dumpUploaded(const QString &filePath);
    void dumpFailed(const QString &filePath);
    void finished();

private:
    void postNext();
    void onReplyFinished(QNetworkReply *reply, const QString &filePath);

    QNetworkAccessManager *m_network;
    QString m_dumpFolder;
    QUrl m_uploadUrl;
    QStringList m_pending;
    bool m_finished = false;
};
