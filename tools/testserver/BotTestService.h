#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The bots' records as the test server plays them: "Bot Get Data" (also asked to open a
// bot's profile and to add it) answers a known bot's record under "BotData"; other ids get
// 404. What a bot says is its own
// account's business on the chat server. Requests must be signed by an account of the
// web-API service. Installs its routes on the server given; owned by the test.
class BotTestService
{
public:
    static constexpr int kNoSuchBot = 404;

    BotTestService(TestHttpServer *server, const WebApiTestService *service);

    // The record's keys as the client reads them ("ID", "Name", "StartText", ...).
    void addBot(const QJsonObject &record);
    // The record of a bot of that id; empty for another.
    QJsonObject record(const QString &id) const { return bots.value(id); }

private:
    ScriptedReply botData(const RecordedRequest &request) const;

    const WebApiTestService *service;
    QHash<QString, QJsonObject> bots;
};
