/*
 * Builds the server's data for a run of numbered conversations, each derived from its index alone,
 * so that a conversation's list entry and its group or channel record agree on id and kind.
 * `serve` puts one entry per index into the conversation list and gathers groups and channels into
 * a single user list reply, routed at the end. `entry` gives either a small record or one with a
 * full message stanza. Message i is dated i seconds after `kFirstMessageTime` in both shapes, so a
 * higher index means a newer conversation.
 */
#include "support/NumberedConversations.h"

#include "model/conversation/ConversationType.h"
#include "support/StanzaText.h"
#include "support/UiRecords.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QJsonArray>

namespace NumberedConversations {

namespace {

// Milliseconds since the epoch; a fixed start keeps ids and times the same from run to run.
constexpr qint64 kFirstMessageTime = 1700000000000;

// A kind outside the table gives an empty string.
QString kindWord(int type)
{
    static const QHash<int, QString> words{{ConversationType::User, QStringLiteral("USER")},
                                           {ConversationType::Group, QStringLiteral("GROUP")},
                                           {ConversationType::Channel, QStringLiteral("CHANNEL")},
                                           {ConversationType::Bot, QStringLiteral("BOT")}};
    return words.value(type);
}

QString messageId(int i)
{
    // The send time followed by a fixed tail, so i = 3 gives "1700000003000abcde12". The time part
    // keeps the ids of different indexes apart.
    return QStringLiteral("%1abcde12").arg(kFirstMessageTime + qint64(i) * 1000);
}

// The last message as the server keeps it: a text of a few words with its types, send time,
// client stamps and, every third one, the message it answers.
QString lastMessageStanza(int i)
{
    const int type = UiRecords::numberedType(i);
    const QString id = UiRecords::numberedId(i);
    const qint64 sent = kFirstMessageTime + qint64(i) * 1000;
    // The one-to-one chat form comes first; a kind that no branch below names keeps it.
    QString from = id + QStringLiteral("@chat.host/desktopqt_1");
    QString stanzaType = QStringLiteral("chat");
    QString major = QStringLiteral("SIMPLE_CHAT");
    if (type == ConversationType::Group) {
        // In a group the sender is the group's address with the member's own address as its
        // resource, and the member is numbered after the conversation: for i = 5 it is u5.
        from = id + QStringLiteral("@group.host/u%1@chat.host/desktopqt_1").arg(i);
        stanzaType = QStringLiteral("groupchat");
        major = QStringLiteral("GROUP_CHAT");
    } else if (type == ConversationType::Channel) {
        // Channel and bot messages keep the stanza type "chat"; the sender's address and `major`
        // tell them apart from a user's.
        from = id + QStringLiteral("@chat.host");
        major = QStringLiteral("CHANNEL_CHAT");
    } else if (type == ConversationType::Bot) {
        from = id + QStringLiteral("@bot.host/desktopqt_1");
        major = QStringLiteral("BOT_CHAT");
    }
    TestSupport::StanzaBodies bodies = TestSupport::textMessageBodies(major, sent);
    // The answered id is that of the previous index: i = 3 names "1700000002000abcde12". Index 0
    // passes the test as well and names an id one second before the run begins.
    if (i % 3 == 0)
        bodies.append({QStringLiteral("REPLY_ON_MESSAGE_ID"), messageId(i - 1)});
    bodies.append({QStringLiteral("CV"), QStringLiteral("lin_1.0.15")});
    bodies.append({QStringLiteral("CT"), QString::number(sent)});
    // The text holds an ampersand, which XML cannot carry unescaped.
    return TestSupport::messageStanza(from, QStringLiteral("me@chat.host"), stanzaType, messageId(i), bodies,
                                      QStringLiteral("Message %1: a few words of text & a question?").arg(i));
}

} // namespace

QJsonObject entry(int i, Shape shape)
{
    const int type = UiRecords::numberedType(i);
    const QString time = QString::number(kFirstMessageTime + qint64(i) * 1000);
    if (shape == Minimal) {
        // Here the id is bare for every kind, without the address that the longer form adds, and
        // there is no LastMessageId.
        return {{QStringLiteral("Id"), UiRecords::numberedId(i)},
                {QStringLiteral("Type"), kindWord(type)},
                {QStringLiteral("LastMessage"), QStringLiteral("MESSAGE_DELETED")},
                {QStringLiteral("LastMessageTime"), time},
                {QStringLiteral("UnreadCount"), QStringLiteral("0")}};
    }
    // A channel travels by its id alone, every other kind by its address.
    const QString address = type == ConversationType::Channel ? QString() : QStringLiteral("@chat.host");
    // Numbers travel as strings here. UnreadCount runs from 0 to 6 and starts over, so
    // conversations 0, 7 and 14 have nothing unread. LastSeen stays at the start of the run, while
    // LastUpdate moves with the last message.
    return {{QStringLiteral("Id"), UiRecords::numberedId(i) + address},
            {QStringLiteral("Type"), kindWord(type)},
            {QStringLiteral("DraftMessage"), QString()},
            {QStringLiteral("DraftReplyMessageId"), QString()},
            {QStringLiteral("DraftUpdateTime"), QString()},
            {QStringLiteral("LastClearTime"), QStringLiteral("0")},
            {QStringLiteral("LastMessage"), lastMessageStanza(i)},
            {QStringLiteral("LastMessageId"), messageId(i)},
            {QStringLiteral("LastMessageState"), QStringLiteral("1")},
            {QStringLiteral("LastMessageTime"), time},
            {QStringLiteral("LastSeen"), QString::number(kFirstMessageTime)},
            {QStringLiteral("LastUpdate"), time},
            {QStringLiteral("Mute"), QStringLiteral("0")},
            {QStringLiteral("Pinned"), QStringLiteral("0")},
            {QStringLiteral("UnreadCount"), QString::number(i % 7)}};
}

void serve(TestHttpServer &server, ConversationListTestService &list, int count, Shape shape)
{
    QJsonArray groups;
    QJsonArray channels;
    for (int i = 0; i < count; ++i) {
        list.putConversation(entry(i, shape));
        const QString id = UiRecords::numberedId(i);
        // Users and bots appear in the conversation list alone. Groups are recorded by their bare
        // id, although an AsServed list entry adds the chat address to it.
        if (UiRecords::numberedType(i) == ConversationType::Group) {
            // CreationDate is in seconds, the same moment as `kFirstMessageTime` in milliseconds.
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
    // The reply takes the finished arrays, so it is built after the loop; a count of 0 still
    // routes an OK reply with both arrays empty.
    server.setRoute("/GAPI/user/getlist/", ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                                                 {QStringLiteral("ResultMessage"), QStringLiteral("OK")},
                                                                 {QStringLiteral("PrivateGroups"), groups},
                                                                 {QStringLiteral("Channels"), channels}}));
}

} // namespace NumberedConversations
