/*
 * Maps a topic and URL, or a local path, to the StaticFile objects waiting for it and calls them
 * when the matching signal arrives. Two tables mirror each other: m_waiting finds the files for an
 * answer, m_followed finds what a file waits for, and follow, unfollow and forget keep them in
 * step. The slots pass their key to dispatch, the queue lambdas to dispatchIf. A delivery does not
 * end the wait; only unfollow, forget or another follow on that topic does. Nothing is locked, so
 * calls belong on the router's own thread.
 */
#include "files/FileAnswerRouter.h"

#include "files/DownloadManager.h"
#include "files/FileManager.h"
#include "files/FileReader.h"
#include "files/StaticFile.h"

#include <QPointer>

FileAnswerRouter *FileAnswerRouter::instance()
{
    static FileAnswerRouter *router = new FileAnswerRouter;
    return router;
}

FileAnswerRouter::FileAnswerRouter()
{
    // The manager lives on a thread of its own: each answer arrives queued, once.
    FileManager *manager = FileManager::instance();
    // Queued delivery copies the arguments as meta types; FileManager's constructor has registered
    // FileMessage and FileMessageDownloadStatus for that.
    connect(manager, &FileManager::fileCheckingResult, this, &FileAnswerRouter::fileCheckingResult);
    connect(manager, &FileManager::fileMessageCheckingResult, this,
            &FileAnswerRouter::fileMessageCheckingResult);
    connect(manager, &FileManager::fileAddedToDB, this, &FileAnswerRouter::fileAddedToDB);
    connect(manager, &FileManager::fileNotAddedToDB, this, &FileAnswerRouter::fileNotAddedToDB);
    connect(manager, &FileManager::fileOpeningResult, this, &FileAnswerRouter::fileOpeningResult);
    connect(manager, &FileManager::fileIsDownloadedResult, this,
            &FileAnswerRouter::fileIsDownloadedResult);
    connect(manager, &FileManager::fileMessageDownloadStatus, this,
            &FileAnswerRouter::fileMessageDownloadStatus);
    // The reader lives on this thread: each result arrives once, directly.
    connect(FileReader::instance(), &FileReader::fileContentReady, this,
            &FileAnswerRouter::fileContentReady);
}

void FileAnswerRouter::listenTo(DownloadManager *manager)
{
    // Qt cannot recognise a repeated lambda connection, so without this check a second call would
    // deliver each outcome twice.
    if (!manager || m_queues.contains(manager))
        return;
    m_queues.insert(manager);
    // Only the StaticFiles downloading on this queue hear it, as when each was connected to
    // the queue it started its download on.
    const auto onQueue = [manager](const StaticFile *file) { return file->m_downloadManager == manager; };
    // onQueue is captured by value because it outlives this call; the inner lambdas may capture by
    // reference because dispatchIf runs them before it returns.
    connect(manager, &DownloadManager::downloadProgress, this,
            [this, onQueue](QString url, qint64 received, qint64 total) {
                dispatchIf(Download, url, onQueue, [&](StaticFile *file) {
                    file->downloadProgress(url, received, total);
                });
            });
    connect(manager, &DownloadManager::downloadFinished, this,
            [this, onQueue](QString url, QString contentDisposition, QString downloadFileName) {
                dispatchIf(Download, url, onQueue, [&](StaticFile *file) {
                    file->finished(url, contentDisposition, downloadFileName);
                });
            });
    connect(manager, &DownloadManager::downloadStalled, this, [this, onQueue](QString url) {
        dispatchIf(Download, url, onQueue, [&](StaticFile *file) { file->stalled(url); });
    });
    connect(manager, &DownloadManager::downloadCanceled, this, [this, onQueue](QString url) {
        dispatchIf(Download, url, onQueue, [&](StaticFile *file) { file->canceled(url); });
    });
    connect(manager, &DownloadManager::downloadWaiting, this, [this, onQueue](QString url) {
        dispatchIf(Download, url, onQueue, [&](StaticFile *file) { file->waiting(url); });
    });
}

void FileAnswerRouter::follow(Topic topic, StaticFile *file, const QString &url)
{
    // Leaving the old URL first keeps a file listed at most once per topic; following the same URL
    // again moves it to the end of the delivery order.
    unfollow(topic, file);
    m_waiting[topic][url].append(file);
    m_followed[file][topic] = Followed{url, true};
}

void FileAnswerRouter::unfollow(Topic topic, StaticFile *file)
{
    const auto followed = m_followed.find(file);
    if (followed == m_followed.end())
        return;
    Followed &entry = (*followed)[topic];
    // The flag, not an empty URL, marks a free entry, since an empty string is a key like any
    // other here.
    if (!entry.waiting)
        return;
    Waiting &waiting = m_waiting[topic];
    const auto files = waiting.find(entry.url);
    if (files != waiting.end()) {
        files->removeOne(file);
        // Dropping empty lists keeps m_waiting from growing with each URL ever followed.
        if (files->isEmpty())
            waiting.erase(files);
    }
    entry = Followed();
}

void FileAnswerRouter::forget(StaticFile *file)
{
    // m_waiting holds raw pointers, so this must run before the StaticFile is destroyed. The row
    // in m_followed goes last because unfollow reads the URLs from it.
    for (int topic = 0; topic < TopicCount; ++topic)
        unfollow(Topic(topic), file);
    m_followed.remove(file);
}

template<typename Deliver>
void FileAnswerRouter::dispatch(Topic topic, const QString &url, Deliver deliver)
{
    dispatchIf(topic, url, [](const StaticFile *) { return true; }, deliver);
}

template<typename Accepts, typename Deliver>
void FileAnswerRouter::dispatchIf(Topic topic, const QString &url, Accepts accepts, Deliver deliver)
{
    // This is a copy, as a delivery may call follow or unfollow and change the table. A file that
    // starts waiting during the round is not called in it.
    const QVector<StaticFile *> files = m_waiting[topic].value(url);
    // A delivery may lead a widget to delete other StaticFiles that wait here.
    QVector<QPointer<StaticFile>> guarded;
    guarded.reserve(files.size());
    for (StaticFile *file : files)
        guarded.append(file);
    for (const QPointer<StaticFile> &file : guarded) {
        // accepts is asked just before each delivery, so it sees changes made by the deliveries
        // before it.
        if (!file || !accepts(file.data()))
            continue;
        ++m_deliveries;
        ++m_topicDeliveries[topic];
        deliver(file.data());
    }
}

void FileAnswerRouter::fileCheckingResult(QString url, bool shouldBeDownloaded, QString fileAddress)
{
    dispatch(Check, url, [&](StaticFile *file) {
        file->fileCheckingResult(url, shouldBeDownloaded, fileAddress);
    });
}

void FileAnswerRouter::fileMessageCheckingResult(QString url, FileMessage fMsg,
                                                 bool shouldBeDownloaded, QString fileAddress)
{
    dispatch(Check, url, [&](StaticFile *file) {
        file->fileMessageCheckingResult(url, fMsg, shouldBeDownloaded, fileAddress);
    });
}

void FileAnswerRouter::fileAddedToDB(QString url, QString path)
{
    dispatch(Record, url, [&](StaticFile *file) { file->fileAddedToDB(url, path); });
}

void FileAnswerRouter::fileNotAddedToDB(QString url)
{
    dispatch(Record, url, [&](StaticFile *file) { file->fileNotAddedToDB(url); });
}

void FileAnswerRouter::fileOpeningResult(QString url, bool okForOpening, QString filePath)
{
    dispatch(Opening, url, [&](StaticFile *file) {
        file->fileOpeningResult(url, okForOpening, filePath);
    });
}

void FileAnswerRouter::fileIsDownloadedResult(QString url, bool isDownloaded, QString filePath)
{
    dispatch(IsDownloaded, url, [&](StaticFile *file) {
        file->fileIsDownloadedResult(url, isDownloaded, filePath);
    });
}

void FileAnswerRouter::fileMessageDownloadStatus(FileMessage fMsg, FileMessageDownloadStatus fmds)
{
    // The status covers the thumbnail too, but only the file URL routes it.
    dispatch(Status, fMsg.getFileUrl(), [&](StaticFile *file) {
        file->fileMessageDownloadStatus(fMsg, fmds);
    });
}

void FileAnswerRouter::fileContentReady(QString filePath, QByteArray content)
{
    // Paths are compared as plain strings, so follow must be given the path exactly as the reader
    // reports it.
    dispatch(Read, filePath, [&](StaticFile *file) { file->fileReadResult(filePath, content); });
}
