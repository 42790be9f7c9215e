#pragma once

#include <QByteArray>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

// Reads whole files on Qt's global thread pool, one at a time in the order asked, and
// announces each result to every listener with its path; a path already being read or
// waiting is not read twice. One instance for the process, created on first use on the
// application's main thread and never deleted; readFile may be called from any thread.
class FileReader : public QObject
{
    Q_OBJECT

public:
    static FileReader *instance();

    // All the bytes of the file; empty when it cannot be opened.
    static QByteArray readWholeFile(const QString &path);

public slots:
    void readFile(QString filePath);

signals:
    void fileContentReady(QString filePath, QByteArray content);

private slots:
    void readingFinished();

private:
    FileReader();
    void startReading();

    QString m_currentPath;
    QStringList m_queue;
    QFutureWatcher<QByteArray> m_watcher;
};
