#pragma once

#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <array>

class DownloadManager;
class StaticFile;

// Hands each answer of the file database, each outcome of a download queue and each file
// read only to the StaticFile objects that wait for its URL or path, instead of every
// StaticFile hearing every answer. One instance, created by the first StaticFile on the GUI
// thread, lives there and is never deleted.
class FileAnswerRouter : public QObject
{
    Q_OBJECT

public:
    // What a StaticFile waits for; each has its own URL.
    enum Topic {
        Check,          // fileCheckingResult and fileMessageCheckingResult
        Record,         // fileAddedToDB, fileNotAddedToDB
        Opening,        // fileOpeningResult
        IsDownloaded,   // fileIsDownloadedResult
        Status,         // fileMessageDownloadStatus, by the message's file URL
        Download,       // progress, finish, stall and cancel of the queue the StaticFile downloads on
        Read,           // fileContentReady of the file reader, by local path
        TopicCount
    };

    static FileAnswerRouter *instance();

    // file now waits for the answers on topic for url, in place of its earlier URL.
    void follow(Topic topic, StaticFile *file, const QString &url);
    // file no longer waits for answers on topic.
    void unfollow(Topic topic, StaticFile *file);
    // Every topic, for a StaticFile going away.
    void forget(StaticFile *file);
    // The queue's outcomes come through this router from now on (once per queue).
    void listenTo(DownloadManager *manager);

    // Answers handed to a StaticFile so far, in all or on one topic; a test reads it to see
    // that an answer reaches only those waiting for it.
    quint64 deliveries() const { return m_deliveries; }
    quint64 deliveries(Topic topic) const { return m_topicDeliveries[topic]; }

private slots:
    void fileCheckingResult(QString url, bool shouldBeDownloaded, QString fileAddress);
    void fileMessageCheckingResult(QString url, FileMessage fMsg, bool shouldBeDownloaded,
                                   QString fileAddress);
    void fileAddedToDB(QString url, QString path);
    void fileNotAddedToDB(QString url);
    void fileOpeningResult(QString url, bool okForOpening, QString filePath);
    void fileIsDownloadedResult(QString url, bool isDownloaded, QString filePath);
    void fileMessageDownloadStatus(FileMessage fMsg, FileMessageDownloadStatus fmds);
    void fileContentReady(QString filePath, QByteArray content);

private:
    FileAnswerRouter();
    // Calls deliver on each StaticFile waiting for url on topic, in the order they began
    // to wait; one deleted meanwhile is skipped.
    template<typename Deliver>
    void dispatch(Topic topic, const QString &url, Deliver deliver);
    // The same for those of them that accepts passes.
    template<typename Accepts, typename Deliver>
    void dispatchIf(Topic topic, const QString &url, Accepts accepts, Deliver deliver);

    struct Followed {
        QString url;
        bool waiting = false;
    };
    using Waiting = QHash<QString, QVector<StaticFile *>>;
    std::array<Waiting, TopicCount> m_waiting;
    // The URL each StaticFile waits for, by topic.
    QHash<const StaticFile *, std::array<Followed, TopicCount>> m_followed;
    quint64 m_deliveries = 0;
    std::array<quint64, TopicCount> m_topicDeliveries = {};
    QSet<const DownloadManager *> m_queues;
};
