#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QList>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The one-to-one chat archive as the test server plays it: per chat a history of messages
// (some deleted), paged out older than the request's anchor message, newest `Count`
// first, in compact archive items sent oldest first; an anchor that is not in the history
// gets an empty page with nothing more. Requests must be signed for the web-API service's
// user. Installs its route on the server given; owned by the test.
class ChatArchiveTestService
{
public:
    // What a request without a chat, an anchor text or a positive count gets.
    static constexpr int kBadRequest = 330;

    ChatArchiveTestService(TestHttpServer *server, const WebApiTestService *service);

    // A message of the chat with `partner`, sent by the partner at `sendTime` (ms).
    void addMessage(const QString &partner, const QString &id, qint64 sendTime,
                    bool deleted = false);

private:
    struct Entry {
        QString id;
        qint64 sendTime = 0;
        bool deleted = false;
    };

    ScriptedReply page(const RecordedRequest &request) const;

    const WebApiTestService *service;
    QHash<QString, QList<Entry>> histories;   // oldest first
};
