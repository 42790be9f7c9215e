/*
 * Answers bot-record requests on the test HTTP server from a hash that addBot fills; the hash is
 * read at each request, so bots can be added after the route is set.
 */
#include "testserver/BotTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

namespace {

const QByteArray kDataPath = "/Bots/getdata/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kBotId = QStringLiteral("BotID");
const QString kBotData = QStringLiteral("BotData");
const QString kId = QStringLiteral("ID");
constexpr int kSignatureRefused = 311;

} // namespace

BotTestService::BotTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    // The handler holds a bare pointer to this object, which must outlive any call the server
    // makes to the route.
    server->setRoute(kDataPath, [this](const RecordedRequest &request) { return botData(request); });
}

void BotTestService::addBot(const QJsonObject &record)
{
    // A second record with the same "ID" replaces the first.
    bots.insert(record.value(kId).toString(), record);
}

ScriptedReply BotTestService::botData(const RecordedRequest &request) const
{
    // The signer is checked before the lookup, so an unsigned request for an unknown bot gets 311,
    // not 404.
    const QJsonObject body = request.json();
    if (service->signerOf(body).isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    // The id may come as the bot's address.
    const QString id = body.value(kBotId).toString().section(QLatin1Char('@'), 0, 0);
    // By now "shop@host" has become "shop"; an id without "@" stays whole.
    const auto found = bots.constFind(id);
    if (found == bots.constEnd())
        return ScriptedReply::json({{kResultCode, kNoSuchBot}});
    return ScriptedReply::json({{kResultCode, 200}, {kBotData, *found}});
}
