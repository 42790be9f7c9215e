#pragma once

#include "testserver/ChatServerRecord.h"
#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TestHttpServer;
class WebApiTestService;

// The chat archives as the test server plays them: per chat a history of messages (some
// deleted), paged out older than the request's anchor message, newest `Count` first, in
// compact archive items sent oldest first; an anchor that is not in the history gets an
// empty page with nothing more. One-to-one chats ("User Chat Archive", also a bot's) and
// groups ("Group Archive"). Besides the messages it is given, it keeps those the chat server
// routed (`addRouted`), after what it holds, in the order routed: each content message as an
// item, seen by its addressee once a seen notice names it or a newer one (a read goes down
// from the ids it names); an edit (with its time) or a deletion for both by the author, a
// deletion for oneself by either side, a chat cleared or deleted by its owner, applied as
// each owner sees it. Requests must be signed by
// an account of the web-API service.
// Installs its routes on the server given; owned by the test.
class ChatArchiveTestService
{
public:
    // What a request without a chat, an anchor text or a positive count gets.
    static constexpr int kBadRequest = 330;

    ChatArchiveTestService(TestHttpServer *server, const WebApiTestService *service);

    // A message of the chat with `partner`, sent by the partner at `sendTime` (ms), the
    // same for whoever asks.
    void addMessage(const QString &partner, const QString &id, qint64 sendTime,
                    bool deleted = false);
    // A message between two accounts, in the chat each has with the other.
    void addChatItem(const QString &sender, const QString &recipient, const QJsonObject &item);
    void addGroupItem(const QString &groupId, const QJsonObject &item);
    // An archive item: the message's own keys (its types, send time and content: `message`)
    // with the sender's address, id and text, in the condition "NORMAL" and seen.
    static QJsonObject item(const QString &senderAddress, const QString &id, const QString &text,
                            const QJsonObject &message);
    // The send time of an item (its message's "SEND_TIME_IN_GMT", a number or its text).
    static qint64 sendTimeOf(const QJsonObject &item);

    // A message the chat server routed; false for one that changes no archive.
    bool addRouted(const ChatServerRecord::Message &message);
    // Run before each page is answered (the record read on, say).
    void setBeforeAnswer(const std::function<void()> &before) { beforeAnswer = before; }
    // The newest item of a chat as `owner` sees it (not cleared, not deleted for it) and the
    // number of its items from the partner that `owner` has not seen; an empty item when
    // there is none.
    QJsonObject newestChatItem(const QString &owner, const QString &partner, int *unseen = nullptr) const;
    QJsonObject newestGroupItem(const QString &owner, const QString &groupId) const;

private:
    struct Entry {
        QString id;
        qint64 sendTime = 0;
        bool deleted = false;
    };

    ScriptedReply page(const RecordedRequest &request) const;
    ScriptedReply groupPage(const RecordedRequest &request) const;
    // The reply of a page of `history` (oldest first) older than the request's anchor.
    ScriptedReply pageOf(const QList<QJsonObject> &history, const QJsonObject &body, const QString &chatKey) const;
    static QString pairKey(const QString &one, const QString &other);
    static QString groupKey(const QString &groupId);
    // The history as `owner` sees it: what the owner cleared left out, what was deleted for
    // the owner marked so.
    QList<QJsonObject> seenBy(const QString &owner, const QString &key, const QList<QJsonObject> &history) const;
    // The ids a chat's history holds, by its archive key, read from the history once.
    QSet<QString> &knownIds(const QString &key, const QList<QJsonObject> &history);
    // Whether the entry was deleted for `owner`; whether `owner` sees it and not as deleted.
    bool isDeletedFor(const QString &owner, const QJsonObject &entry) const;
    bool isShownTo(const QString &owner, const QString &key, const QJsonObject &entry) const;
    // A seen notice of `reader`: from each id named down, the partner's messages become seen
    // until one was seen already.
    static void markSeenDownward(const QString &reader, const QStringList &ids, QList<QJsonObject> &history);
    // A control message's work on the chat under `key`.
    void applyControl(const ChatServerRecord::Message &message, const QString &key, QList<QJsonObject> &history);
    // The archive key of a chat cleared or deleted by `owner`.
    static QString conversationKey(const QString &owner, const QJsonObject &keys);

    const WebApiTestService *service;
    QHash<QString, QList<Entry>> histories;   // by partner, oldest first
    QHash<QString, QList<QJsonObject>> chats;   // by the pair of accounts, oldest first
    QHash<QString, QList<QJsonObject>> groups;  // by group id, oldest first
    QHash<QString, QSet<QString>> historyIds;    // by archive key
    // The accounts each message was deleted for, by message id ("*": everybody).
    QHash<QString, QSet<QString>> deletedFor;
    // Per chat key, per account: the time up to which the account cleared the chat.
    QHash<QString, QHash<QString, qint64>> clearedBefore;
    std::function<void()> beforeAnswer;
};
