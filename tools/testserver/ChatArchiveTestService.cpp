#include "testserver/ChatArchiveTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QByteArray kPath = "/CAPI/Userchat/Archive/";
const QByteArray kGroupPath = "/CAPI/Groupchat/Archive/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kUserId = QStringLiteral("UserId");
const QString kGroupId = QStringLiteral("GroupId");
const QString kMessageId = QStringLiteral("MessageId");
const QString kCount = QStringLiteral("Count");
const QString kMessages = QStringLiteral("Messages");
const QString kMoreMessagesExists = QStringLiteral("MoreMessagesExists");
const QString kChatHost = QStringLiteral("@chat.kelvani.test");
const QString kMessagePart = QStringLiteral("M");
const QString kId = QStringLiteral("I");
const QString kSendTime = QStringLiteral("SEND_TIME_IN_GMT");
constexpr int kSignatureRefused = 311;

qint64 sendTimeOf(const QJsonObject &item)
{
    return qint64(item.value(kMessagePart).toObject().value(kSendTime).toDouble());
}

void insertByTime(QList<QJsonObject> &history, const QJsonObject &item)
{
    const auto later = std::upper_bound(history.begin(), history.end(), sendTimeOf(item),
                                        [](qint64 time, const QJsonObject &other) { return time < sendTimeOf(other); });
    history.insert(later, item);
}

} // namespace

ChatArchiveTestService::ChatArchiveTestService(TestHttpServer *server,
                                               const WebApiTestService *service)
    : service(service)
{
    server->setRoute(kPath, [this](const RecordedRequest &request) { return page(request); });
    server->setRoute(kGroupPath, [this](const RecordedRequest &request) { return groupPage(request); });
}

void ChatArchiveTestService::addMessage(const QString &partner, const QString &id,
                                        qint64 sendTime, bool deleted)
{
    QList<Entry> &history = histories[partner];
    history.append(Entry{id, sendTime, deleted});
    std::stable_sort(history.begin(), history.end(),
                     [](const Entry &a, const Entry &b) { return a.sendTime < b.sendTime; });
}

QString ChatArchiveTestService::pairKey(const QString &one, const QString &other)
{
    return one < other ? one + QLatin1Char('|') + other : other + QLatin1Char('|') + one;
}

void ChatArchiveTestService::addChatItem(const QString &sender, const QString &recipient, const QJsonObject &item)
{
    insertByTime(chats[pairKey(sender, recipient)], item);
}

void ChatArchiveTestService::addGroupItem(const QString &groupId, const QJsonObject &item)
{
    insertByTime(groups[groupId], item);
}

QJsonObject ChatArchiveTestService::item(const QString &senderAddress, const QString &id, const QString &text,
                                         const QJsonObject &message)
{
    return QJsonObject{
        {kMessagePart, message},
        {QStringLiteral("F"), senderAddress},
        {kId, id},
        {QStringLiteral("B"), text},
        {QStringLiteral("S"), QStringLiteral("NORMAL")},
        {QStringLiteral("MS"), QStringLiteral("3")},
    };
}

ScriptedReply ChatArchiveTestService::page(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    const QString signer = service->signerOf(body);
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    const QString partner = body.value(kUserId).toString();
    const auto chat = chats.constFind(pairKey(signer, partner));
    if (chat != chats.constEnd())
        return pageOf(*chat, body, kUserId);
    QList<QJsonObject> history;
    for (const Entry &entry : histories.value(partner)) {
        QJsonObject message = item(partner + kChatHost, entry.id, QStringLiteral("message ") + entry.id,
                                   QJsonObject{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("SIMPLE_CHAT")},
                                               {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                                               {kSendTime, entry.sendTime}});
        message.insert(QStringLiteral("S"), entry.deleted ? QStringLiteral("DELETED") : QStringLiteral("NORMAL"));
        message.insert(QStringLiteral("MS"), QStringLiteral("1"));
        history.append(message);
    }
    return pageOf(history, body, kUserId);
}

ScriptedReply ChatArchiveTestService::groupPage(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (service->signerOf(body).isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    return pageOf(groups.value(body.value(kGroupId).toString()), body, kGroupId);
}

ScriptedReply ChatArchiveTestService::pageOf(const QList<QJsonObject> &history, const QJsonObject &body,
                                             const QString &chatKey) const
{
    const QString chat = body.value(chatKey).toString();
    const QString anchor = body.value(kMessageId).toString();
    // A count travels as a number or as the text of one.
    const QJsonValue countValue = body.value(kCount);
    const int count = countValue.isString() ? countValue.toString().toInt() : countValue.toInt();
    if (chat.isEmpty() || !body.value(kMessageId).isString() || count <= 0)
        return ScriptedReply::json({{kResultCode, kBadRequest}});

    // Everything older than the anchor; everything when there is none.
    int end = history.size();
    if (!anchor.isEmpty()) {
        const auto found = std::find_if(history.cbegin(), history.cend(),
                                        [&anchor](const QJsonObject &e) { return e.value(kId).toString() == anchor; });
        end = found == history.cend() ? 0 : int(found - history.cbegin());
    }
    const int begin = std::max(0, end - count);
    QJsonArray items;
    for (int i = begin; i < end; ++i)
        items.append(history.at(i));
    return ScriptedReply::json({{kResultCode, 200},
                                {chatKey, chat},
                                {kMessages, items},
                                {kMoreMessagesExists, begin > 0 ? QStringLiteral("1") : QStringLiteral("0")}});
}
