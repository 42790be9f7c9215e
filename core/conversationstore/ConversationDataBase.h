#pragma once

#include "model/conversation/Conversation.h"
#include "runtime/DataBase.h"
#include "runtime/SlicedWork.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ChannelBulkMessageRemovedMessage;
class ConversationClearedMessage;
class ConversationMuteStatusUpdate;
class DraftMessage;
class Message;
class MessageDeletedMessage;
class SeenMessage;
class SelfSeenMessage;
class UpdateConvPinStatusMessage;

// The signed-in user's conversation list on disk, in the encrypted database
// "conversationsDataBase": the set of conversation ids, one record per id and the request
// time of the last list or update reply. Every operation has written what it changed
// before it returns, except a whole list taken at sign-in (takeConversationList), which
// is written a part at a time while every operation answers for its records from memory.
// The listed ids are the authority on which records exist. A member of the conversation
// data handler; core thread.
//
// Every write reports whether it reached the disk; a conversation is announced as added
// or updated only once both its record and its id are stored, so the handler's working
// set never holds a conversation the store lost.
class ConversationDataBase : public QObject
{
    Q_OBJECT

public:
    // Opens the database.
    explicit ConversationDataBase(QObject *parent = nullptr);
    // Writes the rest of a list being written.
    ~ConversationDataBase() override;

    // Opens "conversationsDataBase" (bound to this machine), creating it when missing.
    void open();
    bool isOpened() const;
    // Closes the database and deletes its folder (logout).
    void removeDataBase();

    // The stored ids (with those of a list being written); empty parts of the stored text
    // are skipped.
    QSet<QString> loadConversationIds() const;
    bool saveConversationIds(const QSet<QString> &ids);
    bool containsConversationId(const QString &id) const;
    // Both write only when the set changes; true when the set ends as asked.
    bool addConversationId(const QString &id);
    bool removeConversationId(const QString &id);

    // "_conversation_" followed by the id.
    static QString conversationKey(const QString &id);
    // Writes the record of a conversation with an id and a type; false otherwise.
    bool addConversationData(const Conversation &conversation);
    // Stores the record and lists its id. With `notify`, announces a stored conversation
    // with `conversationUpdated` when its id was listed before, else `conversationAdded`;
    // nothing is announced when a write fails.
    bool addConversation(const Conversation &conversation, bool notify);
    // Stores every conversation without announcing any, the records in one write, reading
    // and writing the id set once; returns those that were stored.
    QHash<QString, Conversation> addConversations(const QHash<QString, Conversation> &conversations);
    // Takes the server's whole list, as addConversations stores it, but returns at once, so
    // that its first page need not wait for tens of thousands of writes: the records are
    // written a few milliseconds' worth a turn of the event loop (a command that comes
    // meanwhile waits for one part at most), and until then the store answers for them
    // from memory (a record changed meanwhile is written as changed). The
    // id set is written once, after the last record, and a request time set meanwhile after
    // it: a run that ends midway leaves the ids and the time as they were, and the next
    // start asks for the list again. Returns the conversations taken (those with an id and
    // a type); none when the database is not open. A list still being written is finished
    // first.
    QHash<QString, Conversation> takeConversationList(const QHash<QString, Conversation> &conversations);
    bool isWritingList() const;
    // Writes the rest of the list at once.
    void finishWritingList();
    // False, leaving `out` alone, when the id is not listed or its record is unreadable;
    // false with `out` partly filled when the record has no id or type.
    bool loadConversation(const QString &id, Conversation *out) const;
    // Every listed conversation whose record loads, by its own id.
    QHash<QString, Conversation> loadAllConversations() const;
    // True when the record is gone afterwards.
    bool removeConversationData(const QString &id);
    // Unlists the id and deletes its record, then announces `conversationRemoved`, also
    // for an id that was not stored; nothing is announced when the id stays listed.
    bool removeConversation(const QString &id);
    // Writes stored texts verbatim under their keys: the conversation entries an older
    // version kept in the chat manager's database, in this same key layout.
    bool putStrings(const QHash<QString, QString> &values);

    // 0 until written, and while the database is not open. While a list is being written,
    // a time set is held and written after it.
    qint64 conversationListRequestTime() const;
    bool setConversationListRequestTime(qint64 requestTime);
    // The user's changes that no server answer showed yet (ConversationOwnChanges).
    QJsonObject ownChanges() const;
    bool setOwnChanges(const QJsonObject &changes);

    // Rule operations: each loads the conversation the event names, applies the
    // conversation's rule and, when it changed the record, stores it without announcing
    // it and copies it to `out`. True when the record changed and was stored.
    // `unreadIncreased` tells whether the unread count was raised; an archive message
    // (`fromArchive`) never raises it.
    bool updateLastMessage(const Message &message, bool *unreadIncreased, Conversation *out,
                           bool fromArchive);
    bool updateLastMessageByEdit(const Message &edit, Conversation *out);
    bool updateLastMessageByEditedPost(const Message &post, Conversation *out);
    // `removed`: the messages as their history stored them; `newestLeft`: the newest one it
    // still shows (see Conversation::applyDelete).
    bool updateLastMessageByDelete(const MessageDeletedMessage &deleted, const QList<Message> &removed,
                                   const Message &newestLeft, Conversation *out);
    bool updateLastMessageByBulkRemove(const ChannelBulkMessageRemovedMessage &removed,
                                       const QList<Message> &removedPosts, const Message &newestLeft, qint64 time,
                                       Conversation *out);
    bool updateMuteStatus(const ConversationMuteStatusUpdate &mute, Conversation *out);
    bool updatePinStatus(const UpdateConvPinStatusMessage &pin, Conversation *out);
    bool updateDraft(const DraftMessage &draft, Conversation *out);
    bool updateByClear(const ConversationClearedMessage &cleared, Conversation *out);
    bool processSeen(const SeenMessage &seen, Conversation *out);
    bool processSelfSeen(const SelfSeenMessage &selfSeen, Conversation *out);
    bool markConversationSeen(const QString &id, Conversation *out);
    bool resetUnreadCount(const QString &id, Conversation *out);
    bool setUnreadCountTo1(const QString &id, Conversation *out);

signals:
    void conversationAdded(Conversation conv);
    void conversationUpdated(Conversation conv);
    void conversationRemoved(QString id);
    // A part of a taken list is on disk; `waiting` ids of the list are still to go.
    void partWritten(int waiting);
    // A taken list is written whole, its ids and request time with it.
    void listWritten();

public slots:
    // The "RequestTime" of a list or update reply.
    void conversationRequestTimeChanged(qlonglong reqTime);

private:
    // The ids listed on disk.
    QSet<QString> storedIds() const;
    // The records in one write; false (nothing written) when it failed.
    bool writeRecords(const QVector<Conversation> &conversations);
    // The next `count` ids of a taken list; the ids and the held request time after the
    // last. Returns how many wait.
    int writeNextPart(int count);
    void finishList();
    // The record of a listed id, without reading the id set again.
    bool readConversation(const QString &id, Conversation *out) const;
    // Load, apply, store: the steps every rule operation shares.
    template <typename Rule>
    bool applyRule(const QString &id, Conversation *out, Rule rule);

    DataBase m_database;
    // The record of an id of a list being written that is still the list's to write; null
    // for any other id.
    const Conversation *unwritten(const QString &id) const;
    // The id's record is no longer the list's to write: written, changed or removed.
    void settle(const QString &id);

    // A taken list as it came, never changed while it is written (it shares its records
    // with the caller's copy), the ids of it written, changed or removed since, the order
    // its ids go in, and the ids whose records are written but not listed yet.
    QHash<QString, Conversation> m_list;
    QSet<QString> m_settled;
    QStringList m_writeOrder;
    QSet<QString> m_writtenUnlisted;
    bool m_writingList = false;
    // Writes a taken list a few milliseconds a turn.
    SlicedWork m_listWriting;
    qint64 m_heldRequestTime = 0;
    bool m_requestTimeHeld = false;
};
