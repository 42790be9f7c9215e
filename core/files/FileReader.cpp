/*
 * Reads queued files on Qt's thread pool and reports each one from the reader's own thread.
 * readFile starts a read or queues the path, and readingFinished starts the next one before it
 * announces the last. A non-empty m_currentPath means busy; it and the queue are touched only on
 * the reader's thread, so they need no lock.
 */
#include "files/FileReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QtConcurrent>

FileReader *FileReader::instance()
{
    static FileReader *const reader = [] {
        auto *created = new FileReader;
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return reader;
}

// Being a child of the reader, m_watcher moves along when instance() calls moveToThread.
FileReader::FileReader()
    : m_watcher(this)
{
    connect(&m_watcher, &QFutureWatcher<QByteArray>::finished, this, &FileReader::readingFinished);
}

QByteArray FileReader::readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void FileReader::readFile(QString filePath)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, filePath] { readFile(filePath); });
        return;
    }
    if (filePath.isEmpty())
        return;
    if (m_currentPath.isEmpty()) {
        m_currentPath = filePath;
        startReading();
    } else if (filePath != m_currentPath && !m_queue.contains(filePath)) {
        m_queue.append(filePath);
    }
}

void FileReader::startReading()
{
    m_watcher.setFuture(QtConcurrent::run(&FileReader::readWholeFile, m_currentPath));
}

void FileReader::readingFinished()
{
    const QByteArray content = m_watcher.future().result();
    const QString path = m_currentPath;
    m_currentPath.clear();
    // The next read starts before the signal, so a listener that calls readFile from its slot
    // finds the state already settled.
    if (!m_queue.isEmpty()) {
        m_currentPath = m_queue.takeFirst();
        startReading();
    }
    emit fileContentReady(path, content);
}
