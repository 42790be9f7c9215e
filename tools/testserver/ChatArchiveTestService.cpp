#include "testserver/ChatArchiveTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QByteArray kPath = "/CAPI/Userchat/Archive/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kUserId = QStringLiteral("UserId");
const QString kMessageId = QStringLiteral("MessageId");
const QString kCount = QStringLiteral("Count");
const QString kMessages = QStringLiteral("Messages");
const QString kMoreMessagesExists = QStringLiteral("MoreMessagesExists");
const QString kChatHost = QStringLiteral("@chat.kelvani.test");
constexpr int kSignatureRefused = 311;

} // namespace

ChatArchiveTestService::ChatArchiveTestService(TestHttpServer *server,
                                               const WebApiTestService *service)
    : service(service)
{
    server->setRoute(kPath, [this](const RecordedRequest &request) { return page(request); });
}

void ChatArchiveTestService::addMessage(const QString &partner, const QString &id,
                                        qint64 sendTime, bool deleted)
{
    QList<Entry> &history = histories[partner];
    history.append(Entry{id, sendTime, deleted});
    std::stable_sort(history.begin(), history.end(),
                     [](const Entry &a, const Entry &b) { return a.sendTime < b.sendTime; });
}

ScriptedReply ChatArchiveTestService::page(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    const QString partner = body.value(kUserId).toString();
    const QString anchor = body.value(kMessageId).toString();
    const int count = body.value(kCount).toInt();
    if (partner.isEmpty() || !body.value(kMessageId).isString() || count <= 0)
        return ScriptedReply::json({{kResultCode, kBadRequest}});

    // Everything older than the anchor; everything when there is none.
    const QList<Entry> history = histories.value(partner);
    int end = history.size();
    if (!anchor.isEmpty()) {
        const auto found = std::find_if(history.cbegin(), history.cend(),
                                        [&anchor](const Entry &e) { return e.id == anchor; });
        end = found == history.cend() ? 0 : int(found - history.cbegin());
    }
    const int begin = std::max(0, end - count);

    QJsonArray items;
    for (int i = begin; i < end; ++i) {
        const Entry &entry = history.at(i);
        items.append(QJsonObject{
            {QStringLiteral("M"),
             QJsonObject{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("SIMPLE_CHAT")},
                         {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                         {QStringLiteral("SEND_TIME_IN_GMT"), entry.sendTime}}},
            {QStringLiteral("F"), partner + kChatHost},
            {QStringLiteral("I"), entry.id},
            {QStringLiteral("B"), QStringLiteral("message ") + entry.id},
            {QStringLiteral("S"), entry.deleted ? QStringLiteral("DELETED") : QStringLiteral("NORMAL")},
            {QStringLiteral("MS"), QStringLiteral("1")},
        });
    }
    return ScriptedReply::json({{kResultCode, 200},
                                {kUserId, partner},
                                {kMessages, items},
                                {kMoreMessagesExists, begin > 0 ? QStringLiteral("1") : QStringLiteral("0")}});
}
