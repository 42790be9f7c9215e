#pragma once

#include "model/message/Message.h"
#include "runtime/DataBase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class ChannelEditMessage;
class ConversationClearedMessage;
class MessageReply;
class MessageRequest;

// The message history of one conversation (chat, group, channel or bot) in an encrypted
// database of its own, ordered by contiguous integer positions in send-time order, with
// pages, per-message local state, edits, clears and removals. Created and owned by the
// conversation's manager or store on the core thread; the database opens on first use and
// may be closed while idle by `ChatDatabasePool`.
class Chat : public QObject
{
    Q_OBJECT

public:
    // More than a few pages of a chat are not kept in memory.
    static constexpr int kMaxCachedMessages = 256;
    // A chat nobody has read or written for this long (its window closed, say) lets go of
    // what it read of its store, which it reads again when it is next used, so that a closed
    // chat gives back what it took.
    static constexpr int kKeptWhileIdleMs = 20000;
    // Tests: the idle time after which a chat lets go (`kKeptWhileIdleMs` when negative).
    static void setKeptWhileIdleMs(int milliseconds);
    // The most seen marks one write holds: a long unread chat's marks in a few writes, with
    // what a write holds in memory bounded.
    static constexpr int kSeenMarksPerWrite = 1024;

    // The only chat mode: messages live in the chat's database.
    static constexpr int StoredMode = 1;
    // The current stored format; older formats are emptied when opened.
    static constexpr int DbVersion = 2;
    // The most ids a read receipt names: the newest carries the cascade, which goes by
    // position, so the rest only help a reader whose walk stopped early; a receipt naming
    // every message read would outgrow what the chat server takes.
    static constexpr int MaxSeenReceiptIds = 20;

    // Who read a one-to-one chat: the user (here or on another device), or the partner.
    enum class Reader { User, Partner };
    // The bounds of an empty chat.
    static constexpr int EmptyMaxCounter = 0;
    static constexpr int EmptyMinCounter = 1000000000;

    explicit Chat(QObject *parent = nullptr);
    ~Chat() override;

    // Owners call it once, right after construction.
    void setChatId(const QString &chatId, int chatMode = StoredMode);
    QString chatId() const { return m_chatId; }
    // "Data/" and the hexadecimal SHA-1 of the chat id's UTF-8 bytes.
    static QString dbName(const QString &chatId);

    int messageCount();
    bool isEmpty() { return messageCount() == 0; }
    // Whether the database holds a message under the id.
    bool contains(const QString &messageId);
    // Whether the message has its position: a record whose position could not be written
    // (a full disk) has none until it is added again or read.
    bool isPlaced(const QString &messageId);
    bool getMessage(const QString &messageId, Message &message);
    // The newest message.
    bool lastMessage(Message &message);
    // The newest message the chat shows: shown in chat and not deleted; empty when none.
    Message newestShownMessage();
    // The read receipt the user owes for the newest message: the partner's messages become
    // seen (`markReadFrom`), and a SEEN control message to the chat names the newest of
    // those that changed (at most MaxSeenReceiptIds; the newest alone when none changed).
    // False when the chat is empty or its newest message is the user's own, and when nothing
    // changed since the last receipt of this run named the same newest message: the list
    // and the chat window both read a chat that opens, and the partner needs one receipt.
    bool seenReceipt(Message &receipt);
    // The newest messages that are neither seen nor the user's own.
    int unreadCount();
    // Newest first, from `start` positions below the newest; positions without a message
    // are skipped.
    QList<Message> newestMessages(int start, int count);
    // Up to `count` messages older than `messageId`, newest first; false when the id has
    // no position or nothing is older.
    bool messagesBefore(const QString &messageId, int count, QList<Message> &messages);
    // The page a request asks for, with the messages its replies answer; false when the
    // chat is empty, the request is for another conversation or nothing was found.
    bool getPage(const MessageRequest &request, MessageReply &reply);

    // Stores a new message at the position of its send time, or rewrites a stored one in
    // place (keeping its local state unless it was deleted). False for an empty message,
    // another conversation's message, an id that is no message id, or a failed write.
    bool addMessage(const Message &message, bool *isNewest = nullptr);
    // A message arriving now, as the chat places it: stamped a little before the chat's
    // newest message (within what two devices' clocks may differ by), it arrived after it
    // all the same and takes that message's time, so it follows it; stamped that little
    // below the same sender's newest message above it, it takes that message's time and
    // follows it, so that the sender's messages keep the order they were written in; any
    // other message keeps its own time.
    Message placedArrival(const Message &arrival);
    // A server's copy of a message (an archive page's entry), stored as `addMessage` does
    // but never over what the user did here: a message deleted here stays deleted, an edit
    // made here stands unless the copy carries a later one, and nothing sent at or before
    // the chat's newest clear comes back. `kept` is the message as it stands now; false
    // when nothing was stored.
    bool addServerCopy(const Message &copy, Message *kept);
    void updateSendTime(const Message &message);
    // The stored copy takes the message's file part, local path included.
    void setFilePath(const Message &message);
    // Negative counts are ignored; the view count only grows.
    void setLikesAndViews(const QString &messageId, int likes, int views);
    void setLiked(const QString &messageId, bool liked);
    bool setMessageCondition(const QString &messageId, int condition);
    // Applies a `MessageState` by the transition rule; seen also goes down to older
    // messages until one does not change. The ids that changed, newest first.
    QStringList getMessageIds(const QString &messageId, int state);
    QStringList markMessagesSeen(const QStringList &messageIds);
    // A read from `messageId` down by position: the messages the reader did not write become
    // seen until one of them does not change (seen already, or not sent yet); the reader's own
    // are passed over, as only the other side can have seen them, and so are failed ones,
    // which never reached the reader. The ids that changed, newest first.
    QStringList markReadFrom(const QString &messageId, Reader reader);
    // An EDIT_MESSAGE control message from the edited message's author.
    bool editMessage(const Message &controlMessage);
    bool editChannelMessage(const ChannelEditMessage &edit);
    bool removeForwardTag(const QString &messageId);
    // Removes the messages sent at or before the clear time, and keeps that time.
    void clearMessages(const ConversationClearedMessage &cleared);
    void removeAllMessages();
    // Removes the message at a position and closes the range; false outside the range or
    // when the bounds could not be written.
    bool removeMessage(int position);
    // Empties the caches and deletes the database; the next operation starts a new one.
    void remove();

    // Closes the database and leaves the pool; state stays in memory (the pool closes idle
    // chats through this).
    void closeDatabase();
    bool isDatabaseOpen() const { return m_db.isOpened(); }
    // The records held in memory now (at most `kMaxCachedMessages`).
    int cachedMessageCount() const { return m_messageCache.size(); }
    // While it announces a change its receivers may use other chats; the pool must not
    // close this one under the operation that is still running.
    bool isInUse() const { return m_announcing > 0; }
    // Whether this run sent a read receipt for the chat: only this object knows which, so
    // that the same receipt does not go twice.
    bool remembersReceipt() const { return !m_lastReceiptFor.isEmpty(); }

    // Whether opening found part of the stored history lost (damaged files, or positions
    // whose messages are gone) and healed the rest, or found the database damaged past
    // opening (kept closed as it is): what is gone can only come again from the archive.
    bool lostHistoryAtOpening() const { return m_lostHistory; }
    // Where the lost part lies, when `lostHistoryAtOpening`: messages sent at or after this
    // time may be missing, none older (0: anywhere in the chat). An archive that has given
    // back every message down to it has given back what was lost.
    qint64 lostHistorySince() const { return m_lostSince; }

signals:
    // Opening found part of the stored history lost; once per opening of a damaged store.
    void historyDamaged(QString chatId);
    // The pool closed the database (`closeDatabase`).
    void databaseClosed(QString chatId);
    void messageStateChanged(Message message);
    void messageConditionChanged(Message message);
    void messageEdited(Message message);

private:
    bool ensureOpen();
    // Starts the idle count again: the chat was used now.
    void noteUse();
    // Once the chat has been idle long enough: its caches and its database's memory go.
    void letGoWhenIdle();
    void loadDB();
    // False when "chatData" is missing or unreadable.
    bool loadChatData();
    void recoverLostBounds();
    // Rebuilds the bounds from the position records around `anchor`; false when there is
    // no record there.
    bool recoverBounds(int anchor);
    // False when the version record was found damaged.
    bool checkVersion();
    void resetCounters();
    // Positions as they are on disk, healed: an id held at two positions (a shift cut off
    // by a kill, in versions that moved one position a write), a message placed just past
    // bounds whose own write was cut off, a position whose message record is gone. Each
    // message is kept once, in its order, the range closed, in one write. True when a
    // message record was found missing; `lostFrom` is then the send time of the message
    // kept just below the lowest of them (0 when none is below).
    bool repairPositions(qint64 *lostFrom);
    // Says once that part of the history was lost.
    void noteLostHistory();
    bool saveChatData();
    QJsonObject chatDataJson();
    static QJsonObject chatDataJson(int maxCounter, int minCounter, qint64 lastSentTime, qint64 firstSentTime);
    // The send time of a stored message, `fallback` when there is none.
    qint64 sendTimeOf(const QString &messageId, qint64 fallback);

    bool inRange(int position) const { return position >= m_minCounter && position <= m_maxCounter; }
    // The id at a position, from memory or the database.
    QString messageIdAt(int position);
    bool loadByCounter(int position);
    bool messageAt(int position, Message &message);
    bool loadMessage(const QString &messageId);
    void indexPosition(int position, const QString &messageId);
    void unindexPosition(int position);
    bool setCounterId(int position, const QString &messageId);
    // Found when the id has a position; -1 otherwise is not distinguishable, hence `found`.
    int counterOf(const QString &messageId, bool *found);
    // A position just past the bounds that holds the message: written before a kill or a
    // full disk cut off the bounds' own write.
    bool strayPositionOf(const QString &messageId, int *position);
    // Where a new message goes: its position, the bounds then, and the position records
    // that move up to make room (position and id). Worked out without changing anything.
    struct Placement {
        int position = 0;
        int maxCounter = EmptyMaxCounter;
        int minCounter = EmptyMinCounter;
        QVector<QPair<int, QString>> moved;
    };
    Placement placementForTime(qint64 sendTime);
    Placement roomForTime(qint64 sendTime);
    // The time of the newest message of `userId` (not the user's own) stored above
    // `sendTime`; false when there is none.
    bool senderTimeAbove(const QString &userId, qint64 sendTime, qint64 *time);
    // Writes the moved positions, the message's own, the bounds and (withRecord) the message
    // in one batch, so that a kill or a full disk leaves all of it or none; memory follows
    // only a write that succeeded.
    bool place(const Placement &placement, const Message &message, bool withRecord);
    // A new outermost position already held by another stored message means the bounds
    // are stale: they are recovered before anything is written there.
    bool positionIsTaken(int position);
    bool storeMessage(const Message &message);
    bool writeCounter(int position, const Message &message);

    // Marks messages seen from `start` down by position, those `passedOver` says left as they
    // are, until one does not change; the ids that changed, newest first. The marks go in
    // writes of `kSeenMarksPerWrite` (a long unread chat's thousands in a few writes, not one
    // each), each all or none; a write that fails ends the walk.
    QStringList markSeenDownFrom(int start, const std::function<bool(const Message &)> &passedOver);
    // Writes the marked messages in one write and, once written, caches and announces them
    // and adds their ids to `changed`; empties `marked`. False when the write failed.
    bool writeSeenMarks(QList<Message> *marked, QStringList *changed);
    static bool canChangeState(const Message &message, int state);
    bool applyState(Message message, int state);
    bool setMessageState(const QString &messageId, int state);
    void fillRepliedMessages(MessageReply &reply);
    // The stored message under an id, when the database holds one.
    bool findStored(const QString &messageId, Message &message);
    void cacheMessage(const QString &id, const Message &message);
    void announce(void (Chat::*signal)(Message), const Message &message);

    DataBase m_db;
    int m_chatMode = 0;
    QString m_chatId;
    bool m_loaded = false;
    int m_maxCounter = EmptyMaxCounter;
    int m_minCounter = EmptyMinCounter;
    QHash<int, QString> m_counterIndex;
    QHash<QString, int> m_positionOfId;
    // The records read or written lately, at most `kMaxCachedMessages`.
    QHash<QString, Message> m_messageCache;
    int m_announcing = 0;
    bool m_lostHistory = false;
    qint64 m_lostSince = 0;
    // The newest message the last receipt of this run named.
    QString m_lastReceiptFor;
    QElapsedTimer m_sinceUse;
    QTimer m_idle;
};
