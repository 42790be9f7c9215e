#include "support/NumberedConversations.h"

#include "model/conversation/ConversationType.h"
#include "support/UiRecords.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonArray>

namespace NumberedConversations {

QJsonObject entry(int i)
{
    static const QHash<int, QString> words{{ConversationType::User, QStringLiteral("USER")},
                                           {ConversationType::Group, QStringLiteral("GROUP")},
                                           {ConversationType::Channel, QStringLiteral("CHANNEL")},
                                           {ConversationType::Bot, QStringLiteral("BOT")}};
    return {{QStringLiteral("Id"), UiRecords::numberedId(i)},
            {QStringLiteral("Type"), words.value(UiRecords::numberedType(i))},
            {QStringLiteral("LastMessage"), QStringLiteral("MESSAGE_DELETED")},
            {QStringLiteral("LastMessageTime"), QString::number(1700000000000 + qint64(i) * 1000)},
            {QStringLiteral("UnreadCount"), QStringLiteral("0")}};
}

void serve(TestHttpServer &server, ConversationListTestService &list, int count)
{
    QJsonArray groups;
    QJsonArray channels;
    for (int i = 0; i < count; ++i) {
        list.putConversation(entry(i));
        const QString id = UiRecords::numberedId(i);
        if (UiRecords::numberedType(i) == ConversationType::Group) {
            groups.append(QJsonObject{{QStringLiteral("GroupJID"), id},
                                      {QStringLiteral("GroupName"), QStringLiteral("Group %1").arg(i)},
                                      {QStringLiteral("Description"), QString()},
                                      {QStringLiteral("CreationDate"), QStringLiteral("1700000000")},
                                      {QStringLiteral("MyRole"), QStringLiteral("MEMBER")}});
        } else if (UiRecords::numberedType(i) == ConversationType::Channel) {
            channels.append(
                ChannelTestService::channelRecord(id, QStringLiteral("Channel %1").arg(i), QStringLiteral("MEMBER")));
        }
    }
    server.setRoute("/GAPI/user/getlist/", ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                                                 {QStringLiteral("ResultMessage"), QStringLiteral("OK")},
                                                                 {QStringLiteral("PrivateGroups"), groups},
                                                                 {QStringLiteral("Channels"), channels}}));
}

} // namespace NumberedConversations
