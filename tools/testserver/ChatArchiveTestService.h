#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The chat archives as the test server plays them: per chat a history of messages (some
// deleted), paged out older than the request's anchor message, newest `Count` first, in
// compact archive items sent oldest first; an anchor that is not in the history gets an
// empty page with nothing more. One-to-one chats ("User Chat Archive", also a bot's) and
// groups ("Group Archive"). Requests must be signed by an account of the web-API service.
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

    const WebApiTestService *service;
    QHash<QString, QList<Entry>> histories;   // by partner, oldest first
    QHash<QString, QList<QJsonObject>> chats;   // by the pair of accounts, oldest first
    QHash<QString, QList<QJsonObject>> groups;  // by group id, oldest first
};
