#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Computes the SHA-1 of a file on Qt's global thread pool for an upload, and tells its
// owner when the hash is ready, when reading failed, and when hashing takes long. One
// computation at a time; a cancelled or replaced one ends without a signal. Owned by an
// Uploader, on its thread.
class UploadHashCalculator : public QObject
{
    Q_OBJECT

public:
    explicit UploadHashCalculator(QObject *parent = nullptr);

    // How long hashing may run before hashingStarted is announced.
    void setNoticeInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    // False only for an empty path.
    bool start(const QString &filePath);
    void cancel();

    // 40 lowercase hex digits of the file's SHA-1; empty when it cannot be read. Any thread.
    static QString hashFile(const QString &filePath);

signals:
    void hashResult(QString filePath, QString hash);
    void hashingStarted(QString filePath);
    void error(QString filePath);

private slots:
    void hashingFinished();
    void checkElapsedTime();

private:
    void reset();

    QFuture<QString> m_computation;
    QFutureWatcher<QString> m_watcher;
    QString m_filePath;
    QTimer m_timer;
};
