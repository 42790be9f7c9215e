#include "managers/Manager.h"
#include "managers/channels/ChannelManager.h"
#include "managers/chats/ChatManager.h"
#include "managers/conversations/ConversationManager.h"
#include "managers/groups/GroupManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "support/EnumNames.h"
#include "support/LogCapture.h"
#include "support/RequestLog.h"
#include "support/StanzaText.h"
#include "support/StoreSeeds.h"
#include "webapi/ApiResultCode.h"
#include "webapi/WebApiMetaTypes.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/ServerInfo.h"

#include <QDir>
#include <QDomDocument>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using TestSupport::StanzaBodies;
using TestSupport::messageStanza;

namespace {

// The addresses of every sender kind, as the chat server stamps them. The user is "me",
// signed in on this device under the resource "here"; "bob" is the partner, "eve" a
// stranger (and a forger); in the room of group g1 "boss" is an administrator and "ann" a
// member; "c1" is a followed channel owned by "boss" with the administrator "adm", and
// its own address is where the service posts from.
const QString kUser = QStringLiteral("me");
const QString kChatHost = QStringLiteral("chat.host");
const QString kRoomHost = QStringLiteral("group.host");
const QString kBotHost = QStringLiteral("bot.host");
const QString kResource = QStringLiteral("here");
const QString kHere = QStringLiteral("me@chat.host/here");
const QString kOtherDevice = QStringLiteral("me@chat.host/other");
const QString kPartner = QStringLiteral("bob@chat.host/r");
const QString kStranger = QStringLiteral("eve@chat.host/r");
const QString kAdmin = QStringLiteral("adm@chat.host/r");
const QString kOwner = QStringLiteral("boss@chat.host/r");
const QString kChannelAddress = QStringLiteral("c1@chat.host/r");
const QString kBotAsUser = QStringLiteral("me@bot.host/r");
const QString kBotAsPartner = QStringLiteral("bob@bot.host/r");
const QString kBotAsChannel = QStringLiteral("c1@bot.host/r");
// Occupants of g1: each nickname is its occupant's own pick; the room shows the real
// address behind each but the last.
const QString kOwnOccupant = QStringLiteral("g1@group.host/me@chat.host/here");
const QString kRoomAdmin = QStringLiteral("g1@group.host/boss@chat.host/r");
const QString kRoomMember = QStringLiteral("g1@group.host/ann@chat.host/r");
const QString kPosingAsUser = QStringLiteral("g1@group.host/me@chat.host/x");
const QString kPosingAsAdmin = QStringLiteral("g1@group.host/boss@chat.host/x");
const QString kAnonymous = QStringLiteral("g1@group.host/me@chat.host/y");
// "zed" has nothing with the user: no contact, no chat, in no group's member list; yet it
// sits in g1's room.
const QString kNewcomer = QStringLiteral("zed@chat.host/r");
const QString kOutsider = QStringLiteral("g1@group.host/zed@chat.host/r");
const QHash<QString, QString> &occupants()
{
    static const QHash<QString, QString> realAddresses{
        {kOwnOccupant, kHere}, {kRoomAdmin, kOwner}, {kRoomMember, QStringLiteral("ann@chat.host/r")},
        {kPosingAsUser, kStranger}, {kPosingAsAdmin, kStranger}, {kAnonymous, QString()}, {kOutsider, kNewcomer}};
    return realAddresses;
}

qint64 baseTime()
{
    static const qint64 base = QDateTime::currentMSecsSinceEpoch() - 600000;
    return base;
}

QString at(int seconds)
{
    return QString::number(baseTime() + seconds * 1000);
}

// The server's stream begins so before any stanza of it.
const QByteArray kStreamHeader = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='chat.host' "
                                 "version='1.0'>";

// Group g1's members as the server lists them, and the names their profiles show.
const StoreSeeds::MemberRoles kMembers{{QStringLiteral("boss"), MemberRole::Admin},
                                       {QStringLiteral("ann"), MemberRole::Member},
                                       {QStringLiteral("eve"), MemberRole::Member},
                                       {QStringLiteral("me"), MemberRole::Member}};
const StoreSeeds::MemberNames kMemberNames{{QStringLiteral("boss"), QStringLiteral("Boss")},
                                           {QStringLiteral("ann"), QStringLiteral("Ann")},
                                           {QStringLiteral("eve"), QStringLiteral("Eve")},
                                           {QStringLiteral("zed"), QStringLiteral("Zed")}};

// A step of a row: the server's clock moves on two seconds.
const QString kLater = QStringLiteral("later");
// In a stanza: the server's time when it is handed over.
const QString kNow = QStringLiteral("{now}");

QString farFuture()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() + 10LL * 365 * 24 * 3600 * 1000);
}

// A record as its sender's client writes it (or a forger does), the body's claims included.
StanzaBodies record(const QString &majorType, const QString &minorType, int second, const StanzaBodies &fields = {})
{
    StanzaBodies bodies{{QStringLiteral("MAJOR_TYPE"), majorType},
                        {QStringLiteral("MINOR_TYPE"), minorType},
                        {QStringLiteral("SEND_TIME_IN_GMT"), at(second)}};
    return bodies + fields;
}

StanzaBodies control(const QString &minorType, const StanzaBodies &fields)
{
    return record(QStringLiteral("CONTROL_MESSAGE"), minorType, 100, fields);
}

QString direct(const QString &from, const QString &id, const StanzaBodies &bodies, const QString &text = QString())
{
    return messageStanza(from, kHere, QStringLiteral("chat"), id, bodies, text);
}

QString inRoom(const QString &occupant, const QString &id, const StanzaBodies &bodies, const QString &text = QString())
{
    return messageStanza(occupant, kHere, QStringLiteral("groupchat"), id, bodies, text);
}

// A copy of what the user's other device sent to `to`, handed out by the user's server.
QString sentCarbon(const QString &to, const QString &id, const StanzaBodies &bodies, const QString &text = QString())
{
    return QStringLiteral("<message xmlns='jabber:client' from='me@chat.host' to='%1'>"
                          "<sent xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'>%2"
                          "</forwarded></sent></message>")
        .arg(kHere, messageStanza(kOtherDevice, to, QStringLiteral("chat"), id, bodies, text)
                        .replace(QStringLiteral("<message "), QStringLiteral("<message xmlns='jabber:client' ")));
}

// A ping, or another request, from `from`.
QString request(const QString &from, const QString &id, const QString &payload = QStringLiteral("<ping xmlns='urn:xmpp:ping'/>"))
{
    const QString sender = from.isEmpty() ? QString() : QStringLiteral(" from='%1'").arg(from);
    return QStringLiteral("<iq xmlns='jabber:client'%1 to='%2' type='get' id='%3'>%4</iq>").arg(sender, kHere, id, payload);
}

// A message asking for a receipt.
QString askingReceipt(const QString &stanza)
{
    return QString(stanza).replace(QStringLiteral("</message>"), QStringLiteral("<request xmlns='urn:xmpp:receipts'/></message>"));
}

// A text from `from` holding elements nested `depth` deep.
QString nestedText(const QString &from, const QString &id, int depth)
{
    QString nested;
    nested.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        nested += QStringLiteral("<a>");
    for (int i = 0; i < depth; ++i)
        nested += QStringLiteral("</a>");
    return direct(from, id, record("SIMPLE_CHAT", "TEXT", 8), "deep").replace(QStringLiteral("</message>"),
                                                                             nested + QStringLiteral("</message>"));
}

QString receipt(const QString &from, const QString &id)
{
    return QStringLiteral("<message xmlns='jabber:client' from='%1' to='%2' id='rc'>"
                          "<received xmlns='urn:xmpp:receipts' id='%3'/></message>")
        .arg(from, kHere, id);
}

QString bounce(const QString &from, const QString &id)
{
    const QString sender = from.isEmpty() ? QString() : QStringLiteral(" from='%1'").arg(from);
    return QStringLiteral("<message xmlns='jabber:client'%1 to='%2' id='%3' type='error'>"
                          "<error code='404' type='cancel'/></message>")
        .arg(sender, kHere, id);
}

QString presence(const QString &occupant, const QString &realAddress)
{
    const QString item = realAddress.isEmpty()
        ? QStringLiteral("<item affiliation='member' role='participant'/>")
        : QStringLiteral("<item affiliation='member' role='participant' jid='%1'/>").arg(realAddress);
    return QStringLiteral("<presence xmlns='jabber:client' from='%1' to='%2'>"
                          "<x xmlns='http://jabber.org/protocol/muc#user'>%3</x></presence>")
        .arg(occupant, kHere, item);
}

StanzaBodies deletion(const QString &type, const QString &conversation, const QString &ids,
                      const StanzaBodies &extra = {})
{
    return control("MESSAGE_DELETED", StanzaBodies{{"CONVERSATION_ID", conversation},
                                                   {"CONVERSATION_TYPE", type},
                                                   {"MESSAGE_IDS", ids},
                                                   {"DELETE_IN_RECEIVER", "FALSE"},
                                                   {"DELETE_TIMESTAMP", at(100)}}
                                          + extra);
}

const StanzaBodies kClaimsUser{{"USER_ID", kUser}};
// A deletion for the other side too; without it, one from the user's view alone.
const StanzaBodies kForBothSides{{"DELETE_IN_RECEIVER", "TRUE"}};
const StanzaBodies kClaimsOwner{{"USER_ID", "boss"}};

StanzaBodies channelPost(const QString &channel, int second = 90)
{
    return record("CHANNEL_CHAT", "TEXT", second, {{"CHANNEL_ID", channel}, {"USER_ID", "boss"}});
}

StanzaBodies postEdit()
{
    return control("CHANNEL_MESSAGE_EDITED", StanzaBodies{{"CHANNEL_ID", "c1"},
                                                          {"ORIGINAL_MESSAGE_ID", "p1"},
                                                          {"MESSAGE_CONTENT", "rewritten"},
                                                          {"UPDATE_TIMESTAMP", at(100)}}
                                                 + kClaimsOwner);
}

StanzaBodies postsRemoved()
{
    return control("CHANNEL_BULK_MESSAGES_REMOVED",
                   StanzaBodies{{"CHANNEL_ID", "c1"}, {"MESSAGE_IDS", "p1"}} + kClaimsOwner);
}

// A channel notice naming the channel's owner, under both keys a notice may name its user by.
StanzaBodies channelNotice(const QString &minorType, const QString &channel)
{
    return control(minorType, {{"CHANNEL_ID", channel},
                               {"USER_ID", "boss"},
                               {"SECONDARY_USER_ID", "boss"},
                               {"USER_ROLE", "MEMBER"}});
}

StanzaBodies groupNotice(const QString &minorType, const QString &group, const StanzaBodies &fields)
{
    return control(minorType, StanzaBodies{{"JID", group}} + fields);
}

StanzaBodies forwardTagRemoval(const QString &conversation, const QString &id)
{
    return control("RM_FORWARD_TAG", {{"CNV_ID", conversation}, {"MSG_ID", id}});
}

StanzaBodies clear(const QString &conversation, const QString &time)
{
    return control("CONVERSATION_CLEARED",
                   {{"CONVERSATION_ID", conversation}, {"CONVERSATION_TYPE", "USER"}, {"CLEAR_TIMESTAMP", time}});
}

// What the user's account looks like before each row: the chat with bob (m1 the user's,
// b1 bob's, m2 the user's and last), group g1 (ga ann's and forwarded, gb boss's and
// last), channel c1 (p1 its last post), and the user's text t1 to bob in flight.
struct Account {
    Manager manager;
    RequestLog requests{&manager};
    QStringList shown;
    // What the client wrote in answer to a sender: receipts and answers to requests.
    QStringList answered;

    Account()
    {
        QObject::connect(&manager, &CommandReceiver::commandResponse, [this](Command command, QVariant value) {
            if (const QString line = shownLine(command, value); !line.isEmpty())
                shown << line;
        });
    }

    KelvaniXMPPClient &client() { return manager.xmppManager()->chatClient(); }

    // "receipt <id> to <address>", "answer <id> to <address>" (an iq result) or "refusal <id>
    // to <address>" (an iq error); empty for anything else written.
    // The elements under `element`, depth first, as "name" or "name(children)".
    static QString contentOf(const QDomElement &element)
    {
        QStringList names;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            names << child.tagName() + (child.hasChildNodes() ? "(" + contentOf(child) + ")" : QString());
        return names.join(QLatin1Char(' '));
    }
    static QString answerLine(const QString &written)
    {
        QDomDocument document;
        if (!document.setContent(written))
            return QString();
        const QDomElement element = document.documentElement();
        const QString to = element.attribute(QStringLiteral("to"));
        const QDomElement receipt = element.firstChildElement(QStringLiteral("received"));
        const QString type = element.attribute(QStringLiteral("type"));
        if (element.tagName() == QLatin1String("message") && !receipt.isNull())
            return QStringLiteral("receipt %1 to %2").arg(receipt.attribute(QStringLiteral("id")), to);
        if (type == QLatin1String("error"))
            return QStringLiteral("refusal %1 to %2: %3").arg(element.attribute(QStringLiteral("id")), to,
                                                            contentOf(element));
        if (element.tagName() != QLatin1String("iq"))
            return QString();
        const QString kind = type == QLatin1String("result") ? QStringLiteral("answer")
            : type == QLatin1String("error")                 ? QStringLiteral("refusal")
                                                             : QString();
        return kind.isEmpty() ? QString()
                              : QStringLiteral("%1 %2 to %3").arg(kind, element.attribute(QStringLiteral("id")), to);
    }
    ChatManager *chats() { return manager.findChild<ChatManager *>(); }
    GroupManager *groups() { return manager.findChild<GroupManager *>(); }
    ChannelManager *channels() { return manager.findChild<ChannelManager *>(); }
    ConversationManager *list() { return manager.findChild<ConversationManager *>(); }

    static QString shownLine(Command command, const QVariant &value)
    {
        switch (command) {
        case CMD_MessagePairAdded:
            return QStringLiteral("shown ") + value.value<MessagePair>().message().messageId();
        case CMD_DeleteMessage:
        case CMD_EditMessage:
            return QStringLiteral("%1 %2").arg(EnumNames::command(command), value.value<Message>().messageId());
        case CMD_DeleteChannelMessage:
        case CMD_ChannelAdded:
        case CMD_GroupAdded:
        case CMD_ConversationCleared:
            return EnumNames::command(command);
        default:
            return QString();
        }
    }

    // Hands the stanza over as the server's stream does: through the stream reader and the
    // XMPP library to the client's extensions, in the order they were installed, and what
    // none takes to the library's own handling (a presence to the rooms, say).
    void deliver(const QString &text)
    {
        // Read by a reader that keeps no recursion: a row's stanza may nest too deep for a tree.
        QXmlStreamReader check(text);
        while (!check.atEnd())
            check.readNext();
        QVERIFY2(!check.hasError(), qPrintable(text.left(2000)));
        client().readFromServer(text.toUtf8());
    }

    void answer(ApiProcedure::Type procedure, const QJsonObject &reply)
    {
        manager.result(procedure, ApiResultCode::Success);
        manager.processReply(procedure, reply);
    }

    bool open()
    {
        if (!connectToRoom())
            return false;
        return seedTraffic();
    }

    // The managers loaded and the client in g1's room with its occupants, as a fresh
    // sign-in may be before the server's lists came.
    bool connectToRoom()
    {
        QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
        manager.startLoading();
        if (!loaded.wait(5000))
            return false;
        QXmppConfiguration &configuration = client().configuration();
        configuration.setUser(kUser);
        configuration.setDomain(kChatHost);
        configuration.setResource(kResource);
        ServerInfo server;
        server.setApplication(ServerApplication::Chat);
        server.setProtocol(ServerProtocol::Tls);
        server.setEncryptionMode(EncryptionMode::Plain);
        server.setGroupProtocol(GroupProtocol::Proto1);
        server.setHostname(kChatHost);
        server.setGroupHostname(kRoomHost);
        server.setUsername(kUser);
        server.setPassword(QStringLiteral("pw"));
        server.setServerAddress(QStringLiteral("127.0.0.1"));
        server.setPortNo(5222);
        client().setServerInfo(server);
        client().setRoom(QStringLiteral("g1"));
        client().readFromServer(kStreamHeader);
        QObject::connect(&client(), &QXmppLoggable::logMessage, [this](QXmppLogger::MessageType type, const QString &text) {
            if (const QString line = answerLine(text); type == QXmppLogger::SentMessage && !line.isEmpty())
                answered << line;
        });
        for (auto it = occupants().constBegin(); it != occupants().constEnd(); ++it)
            deliver(presence(it.key(), it.value()));
        return true;
    }

    // The stored group and channel in the list, and a little traffic of every kind.
    bool seedTraffic()
    {
        GroupInfo group;
        if (!groups()->findGroupInfo(QStringLiteral("g1"), &group))
            return false;
        list()->groupAdded(group);
        ChannelInfo channel;
        if (!channels()->findChannelInfo(QStringLiteral("c1"), &channel))
            return false;
        list()->channelAdded(channel);

        deliver(sentCarbon("bob@chat.host", "m1", record("SIMPLE_CHAT", "TEXT", 1), "mine"));
        deliver(direct(kPartner, "b1", record("SIMPLE_CHAT", "TEXT", 2), "bob's"));
        deliver(sentCarbon("bob@chat.host", "m2", record("SIMPLE_CHAT", "TEXT", 3), "mine too"));
        const StanzaBodies forwarded{
            {"FORWARD_GROUP_TYPE", "USER"}, {"FORWARD_MESSAGE_ID", "x0"}, {"FORWARD_USER_ID", "carol"}};
        deliver(inRoom(kRoomMember, "ga", record("GROUP_CHAT", "TEXT", 4) + forwarded, "ann's"));
        deliver(inRoom(kRoomAdmin, "gb", record("GROUP_CHAT", "TEXT", 5), "boss's"));
        deliver(direct(kChannelAddress, "p1", channelPost("c1", 6), "news"));

        Message inFlight(MessageMajorType::SimpleChat, kUser, QStringLiteral("bob"), QStringLiteral("on its way"));
        inFlight.setMessageId(QStringLiteral("t1"));
        inFlight.setSendTimeInGmt(baseTime() + 6000);
        client().SendMessage(inFlight);
        shown.clear();
        answered.clear();
        requests.take();
        return true;
    }

    QString conditionOf(Message message, bool found) const
    {
        if (!found)
            return QStringLiteral("absent");
        QString text = messageConditionName(message.condition()).toLower();
        if (message.isForwarded())
            text += QStringLiteral(" forwarded");
        if (!message.messageBody().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(message.messageBody());
        // A group notice's text is drawn from its fields and these names.
        const QJsonObject names = message.jsonObject().value(MessageKeys::kLocalMemberNames).toObject();
        QStringList named;
        for (auto it = names.constBegin(); it != names.constEnd(); ++it)
            named << it.key() + QLatin1Char('=') + it.value().toString();
        if (!named.isEmpty())
            text += QStringLiteral(" names ") + named.join(QLatin1Char(','));
        return text;
    }

    QString listEntry(const QString &id) const
    {
        if (!const_cast<Account *>(this)->list()->conversations().contains(id))
            return QStringLiteral("absent");
        const Conversation entry = const_cast<Account *>(this)->list()->conversations().value(id);
        const qint64 now = ServerTime::currentMSecsSinceEpoch();
        return QStringLiteral("%1 %2%3")
            .arg(entry.lastMessageId(), lastMessageConditionName(entry.lastMessageCondition()).toLower(),
                 entry.lastClearTime() > now ? QStringLiteral(" cleared ahead") : QString());
    }

    // Everything stored or shown that a row may change.
    QMap<QString, QString> facts()
    {
        QMap<QString, QString> seen;
        // Each manager finds a stored message by the road a draft's reply takes.
        const auto stored = [&](const QString &kind, const QString &chat, const QStringList &ids, auto find) {
            for (const QString &id : ids) {
                DraftMessage draft;
                draft.setConversationId(chat);
                draft.setDraftReplyMessageId(id);
                Message found;
                const bool has = find(draft, &found);
                seen.insert(QStringLiteral("%1 %2 %3").arg(kind, chat, id), conditionOf(found, has));
            }
        };
        stored("chat", "bob", {"m1", "b1", "m2", "b3"},
               [this](const DraftMessage &d, Message *m) { return chats()->draftReplyMessage(d, m); });
        stored("group", "g1", {"ga", "gb", "n1", "zg"},
               [this](const DraftMessage &d, Message *m) { return groups()->setDraftMessage(d, m); });
        stored("channel", "c1", {"p1", "pf"},
               [this](const DraftMessage &d, Message *m) { return channels()->setDraftMessage(d, m); });
        for (const QString &jid : {QStringLiteral("g1"), QStringLiteral("g9")}) {
            GroupInfo info;
            const bool has = groups()->findGroupInfo(jid, &info);
            const char *state = !has ? "absent" : info.removed() ? "removed" : "member";
            seen.insert(QStringLiteral("group ") + jid, QString::fromLatin1(state));
        }
        for (const QString &id : {QStringLiteral("c1"), QStringLiteral("c9")}) {
            ChannelInfo info;
            seen.insert(QStringLiteral("channel ") + id,
                        channels()->findChannelInfo(id, &info) ? QStringLiteral("followed") : QStringLiteral("absent"));
        }
        for (const QString &id : {QStringLiteral("bob"), QStringLiteral("g1"), QStringLiteral("c1"), kUser})
            seen.insert(QStringLiteral("list ") + id, listEntry(id));
        seen.insert(QStringLiteral("chat with oneself"),
                    chats()->recipients().contains(kUser) ? QStringLiteral("made") : QStringLiteral("none"));
        QStringList rooms = client().roomJids();
        rooms.sort();
        seen.insert(QStringLiteral("rooms"), rooms.join(QLatin1Char(' ')));
        const QString flying = client().messageInFlight().messageId();
        seen.insert(QStringLiteral("in flight"), flying.isEmpty() ? QStringLiteral("none") : flying);
        return seen;
    }
};

// "key: before -> after" for every fact that changed.
QStringList changes(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList changed;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << QStringLiteral("%1: %2 -> %3").arg(it.key(), before.value(it.key()), it.value());
    }
    return changed;
}

void seedStores()
{
    QDir(DataBase::dataFolder()).removeRecursively();
    GroupInfo group;
    group.setGroupJID(QStringLiteral("g1"));
    group.setGroupName(QStringLiteral("Team"));
    group.setMyRole(MemberRole::Member);
    StoreSeeds::seedGroup(group, kMembers, kMemberNames);
    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("c1"));
    channel.setName(QStringLiteral("News"));
    channel.setFollowed(QStringLiteral("1"));
    channel.setMyRole(MemberRole::Member);
    channel.setOwnerUsername(QStringLiteral("boss"));
    channel.setAdmins({QStringLiteral("adm")});
    StoreSeeds::seedChannel(channel);
}

} // namespace

// Wire text from every kind of sender (the user's other device, the partner, a stranger,
// a room member, a room administrator, an account on the bot host, the service) through
// the stanza reader and the messaging manager's intake into every manager: what a sender
// may not do changes nothing stored or shown, and what it may still does.
class tst_WireIntake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void senderMayOnlyWhatItsAddressAllows_data();
    void senderMayOnlyWhatItsAddressAllows();
    void namedMembershipWaitsForTheServer_data();
    void namedMembershipWaitsForTheServer();
    void roomRecordsWaitForTheServersMemberList_data();
    void roomRecordsWaitForTheServersMemberList();
    void ownLeaveAfterTheListDroppedTheLeaver_data();
    void ownLeaveAfterTheListDroppedTheLeaver();
    void leaveNamesAMemberTheListNeverNamed_data();
    void leaveNamesAMemberTheListNeverNamed();
    void occupantTheServerRefusedIsRefusedAtOnce();
    void roomTextBeforeTheGroupsRecordWaits();
    void groupMessageInFlightEndsByOwnOccupantsReceipt_data();
    void groupMessageInFlightEndsByOwnOccupantsReceipt();

private:
    // The server's member list of g1 with these members and names, answered.
    void answerMembers(const StoreSeeds::MemberRoles &members, const StoreSeeds::MemberNames &names)
    {
        account->answer(ApiProcedure::GroupMembersInfo,
                        {{"GroupJID", "g1"}, {"Members", StoreSeeds::groupMembers(members, names)}});
        QCoreApplication::processEvents();
    }
    // g1's members but one.
    static StoreSeeds::MemberRoles membersBut(const QString &userName)
    {
        StoreSeeds::MemberRoles kept;
        for (const auto &member : kMembers) {
            if (member.first != userName)
                kept << member;
        }
        return kept;
    }

    std::unique_ptr<Account> account;
};

void tst_WireIntake::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerWebApiMetaTypes();
    registerMessageMetaTypes();
    qRegisterMetaType<QXmppClient::State>("QXmppClient::State");
    Globals::setUserName(kUser);
    Globals::setChatDomain(kChatHost);
    Globals::setGroupDomain(kRoomHost);
    BotAddress::setBotDomain(kBotHost);
}

void tst_WireIntake::init()
{
    account.reset();
    ServerTime::setOffset(0);
    seedStores();
    account = std::make_unique<Account>();
    QVERIFY(account->open());
}

void tst_WireIntake::senderMayOnlyWhatItsAddressAllows_data()
{
    QTest::addColumn<QStringList>("stanzas");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("shown");
    // Who a refusal's warning names; empty for a row that refuses nothing.
    QTest::addColumn<QString>("warned");
    // What the client wrote in answer to a sender (receipts, answers to requests); for most
    // rows nothing.
    QTest::addColumn<QStringList>("answered");

    const QStringList none;
    const auto row = [](const char *name, const QStringList &stanzas, const QStringList &changed,
                        const QStringList &shown, const QString &warned, const QStringList &answered = {}) {
        QTest::newRow(name) << stanzas << changed << shown << warned << answered;
    };

    // A deletion that names the user's chat with bob and its messages on both sides: from the
    // user's own account it takes them out of the user's view.
    const StanzaBodies everything = deletion("USER", "bob", "m1,b1,m2");
    row("1 bot host named like the user deletes in the user's chat",
        {direct(kBotAsUser, "x1", everything)}, none, none, "me@bot.host");
    row("1 bot host named like the partner deletes in the chat",
        {direct(kBotAsPartner, "x1", deletion("USER", kUser, "m1,b1,m2"))}, none, none, "bob@bot.host");
    row("1 room occupant whose nickname claims the user deletes",
        {inRoom(kPosingAsUser, "x1", everything)}, none, none, "from eve");
    row("1 room occupant the room shows no address for claims the user",
        {inRoom(kAnonymous, "x1", everything)}, none, none, kAnonymous);
    row("1 stranger claiming the user deletes",
        {direct(kStranger, "x1", deletion("USER", "bob", "m1,b1,m2", kClaimsUser))}, none, none, "from eve");
    row("1 partner claiming the user deletes the user's messages",
        {direct(kPartner, "x1", deletion("USER", kUser, "m1,m2", kClaimsUser))}, none, none, "from bob");
    row("1 partner deletes its own message", {direct(kPartner, "x1", deletion("USER", kUser, "b1"))},
        {"chat bob b1: normal \"bob's\" -> deleted \"bob's\""}, {"CMD_DeleteMessage x1"}, QString());
    row("1 own other device hides both sides' messages from the user's view",
        {sentCarbon("bob@chat.host", "x1", everything)},
        {"chat bob b1: normal \"bob's\" -> deleted \"bob's\"", "chat bob m1: normal \"mine\" -> deleted \"mine\"",
         "chat bob m2: normal \"mine too\" -> deleted \"mine too\"", "list bob: m2 valid -> m2 message_deleted"},
        {"CMD_DeleteMessage x1"}, QString());
    row("1 own other device deletes the user's messages for both sides",
        {sentCarbon("bob@chat.host", "x1", deletion("USER", "bob", "m1,m2", kForBothSides))},
        {"chat bob m1: normal \"mine\" -> deleted \"mine\"", "chat bob m2: normal \"mine too\" -> deleted \"mine too\"",
         "list bob: m2 valid -> b1 valid"},
        {"CMD_DeleteMessage x1"}, QString());
    row("1 partner deletes the user's messages for both sides",
        {direct(kPartner, "x1", deletion("USER", kUser, "m1,m2", kForBothSides))}, none, none, "from bob");

    // A post in the followed channel c1, claiming its owner as author.
    const StanzaBodies post = channelPost("c1");
    const QStringList posted{"channel c1 pf: absent -> normal \"real\"", "list c1: p1 valid -> pf valid"};
    row("2 partner posts in a followed channel", {direct(kPartner, "pf", post, "forged")}, none, none, "from bob");
    row("2 stranger posts in a followed channel", {direct(kStranger, "pf", post, "forged")}, none, none, "from eve");
    row("2 room member posts in a followed channel", {inRoom(kRoomMember, "pf", post, "forged")}, none, none,
        "from ann");
    row("2 bot host named like the channel posts", {direct(kBotAsChannel, "pf", post, "forged")}, none, none,
        "c1@bot.host");
    row("2 service posts from the channel's address", {direct(kChannelAddress, "pf", post, "real")}, posted,
        {"shown pf"}, QString());
    row("2 channel administrator posts", {direct(kAdmin, "pf", post, "real")}, posted, {"shown pf"}, QString());

    // Channel control records claiming the owner's (public) user name.
    row("3 stranger rewrites a post", {direct(kStranger, "x3", postEdit())}, none, none, "from eve");
    row("3 stranger removes a post (the list keeps it too)", {direct(kStranger, "x3", postsRemoved())}, none, none,
        "from eve");
    row("3 stranger plants a metadata notice",
        {direct(kStranger, "x3", channelNotice("CHANNEL_CHANGE_METADATA", "c1"))}, none, none, "from eve");
    row("3 service rewrites a post", {direct(kChannelAddress, "x3", postEdit())},
        {"channel c1 p1: normal \"news\" -> edited \"rewritten\""}, {"CMD_EditMessage p1"}, QString());
    row("3 owner removes a post", {direct(kOwner, "x3", postsRemoved())},
        {"channel c1 p1: normal \"news\" -> deleted \"news\"", "list c1: p1 valid -> p1 message_deleted"},
        {"CMD_DeleteChannelMessage"}, QString());

    // Group deletions and forward-tag removals.
    const StanzaBodies deletesGa = deletion("GROUP", "g1", "ga");
    const StanzaBodies untagsGa = forwardTagRemoval("g1@g", "ga");
    const QStringList gaDeleted{"group g1 ga: normal forwarded \"ann's\" -> deleted forwarded \"ann's\""};
    row("4 stranger claiming the admin deletes a group message over a direct chat",
        {direct(kStranger, "x4", deletion("GROUP", "g1", "ga", kClaimsOwner))}, none, none, "from eve");
    row("4 partner strips a group message's forward tag over a direct chat",
        {direct(kPartner, "x4", untagsGa + kClaimsOwner)}, none, none, "from bob");
    row("4 room member deletes the admin's message", {inRoom(kRoomMember, "x4", deletion("GROUP", "g1", "gb"))},
        none, none, "from ann");
    row("4 room occupant whose nickname claims the admin deletes", {inRoom(kPosingAsAdmin, "x4", deletesGa)}, none,
        none, "from eve");
    row("4 room occupant whose nickname claims the admin strips a forward tag",
        {inRoom(kPosingAsAdmin, "x4", untagsGa)}, none, none, "from eve");
    row("4 room member deletes its own message", {inRoom(kRoomMember, "x4", deletesGa)}, gaDeleted,
        {"CMD_DeleteMessage x4"}, QString());
    row("4 room admin deletes a member's message", {inRoom(kRoomAdmin, "x4", deletesGa)}, gaDeleted,
        {"CMD_DeleteMessage x4"}, QString());
    row("4 room admin strips a member's forward tag", {inRoom(kRoomAdmin, "x4", untagsGa)},
        {"group g1 ga: normal forwarded \"ann's\" -> normal \"ann's\""}, {"CMD_EditMessage ga"}, QString());

    // A removal of the user from the group.
    const StanzaBodies removesUser =
        groupNotice("GROUP_REMOVE", "g1", {{"USER_ID", "boss"}, {"REMOVED_USER_ID", kUser}});
    row("5 room member removes the user", {inRoom(kRoomMember, "x5", removesUser)}, none, none, "from ann");
    row("5 room occupant whose nickname claims the admin removes the user", {inRoom(kPosingAsAdmin, "x5", removesUser)},
        none, none, "from eve");
    row("5 room admin removes the user", {inRoom(kRoomAdmin, "x5", removesUser)},
        {"group g1: member -> removed", "list g1: gb valid -> x5 valid"}, {"shown x5"}, QString());

    // A peer names a channel or group the user is said to have joined: only asked of the
    // server (the next test), never taken in on the notice's word.
    row("6 stranger adds the user to a channel",
        {direct(kStranger, "x6", channelNotice("CHANNEL_MEMBERSHIP_ADD", "c9"))}, none, none, QString());
    row("6 stranger's metadata notice of an unknown channel",
        {direct(kStranger, "x6", channelNotice("CHANNEL_CHANGE_METADATA", "c9"))}, none, none, QString());
    // The invitee named under its record key, the forger under the author's.
    const StanzaBodies invitesUser =
        groupNotice("GROUP_INVITATION", "g9",
                    {{"SECONDARY_USER_ID", kUser}, {"USER_ID", "eve"}, {"USER_ROLE", "MEMBER"}});
    row("7 stranger invites the user into a room", {direct(kStranger, "x7", invitesUser)}, none, none, QString());

    // The user's text t1 to bob is in flight.
    const QStringList acknowledged{"in flight: t1 -> none", "list bob: m2 valid -> t1 valid"};
    row("8 stranger's message with the id in flight",
        {direct(kStranger, "t1", record("SIMPLE_CHAT", "TEXT", 7), "echo")}, none, {"shown t1"}, kStranger);
    row("8 room member's message with the id in flight",
        {inRoom(kRoomMember, "t1", record("GROUP_CHAT", "TEXT", 7), "echo")}, {"list g1: gb valid -> t1 valid"},
        {"shown t1"}, kRoomMember);
    row("8 stranger's receipt", {receipt(kStranger, "t1")}, none, none, kStranger);
    row("8 stranger's bounce", {bounce(kStranger, "t1")}, none, none, kStranger);
    // The text went straight to the client, so its chat learns of it as it is acknowledged.
    row("8 partner's receipt", {receipt(kPartner, "t1")}, acknowledged, {"shown t1"}, QString());
    row("8 server's bounce", {bounce(QString(), "t1")}, {"in flight: t1 -> none"}, none, QString());
    row("8 partner's bounce", {bounce(kPartner, "t1")}, {"in flight: t1 -> none"}, none, QString());

    // The list preview follows what the chat's manager took.
    row("9 partner deletes the user's last message", {direct(kPartner, "x9", deletion("USER", kUser, "m2"))}, none,
        none, "from bob");
    row("9 own device's clear dated far ahead does not hold off later clears",
        {sentCarbon("bob@chat.host", "x9", clear("bob", farFuture())),
         direct(kPartner, "b3", record("SIMPLE_CHAT", "TEXT", 590), "later"), kLater,
         sentCarbon("bob@chat.host", "x10", clear("bob", kNow))},
        {"chat bob b1: normal \"bob's\" -> absent", "chat bob m1: normal \"mine\" -> absent",
         "chat bob m2: normal \"mine too\" -> absent", "list bob: m2 valid -> b3 cleared"},
        {"CMD_ConversationCleared", "shown b3", "CMD_ConversationCleared"}, "from me");

    // A stanza nested deeper than any stanza is, from anyone: dropped before anything builds
    // or reads it, and the sender's next text still arrives.
    row("10 stranger's text nested 6,000 deep", {nestedText(kNewcomer, "z1", 6000), direct(kNewcomer, "z2",
        record("SIMPLE_CHAT", "TEXT", 9), "next")}, none, {"shown z2"}, kNewcomer);
    row("10 stranger's text nested 100,000 deep", {nestedText(kNewcomer, "z1", 100000), direct(kNewcomer, "z2",
        record("SIMPLE_CHAT", "TEXT", 9), "next")}, none, {"shown z2"}, kNewcomer);
    row("10 partner's text nested 40 deep", {nestedText(kPartner, "b3", 40)}, none, none, kPartner);

    // Only the user's own account clears a conversation: the partner, a room member or a
    // stranger would wipe the user's own messages too.
    row("12 partner clears its chat with the user", {direct(kPartner, "x12", clear(kUser, kNow))}, none, none,
        "from bob");
    row("12 partner claiming the user clears", {direct(kPartner, "x12", clear("bob", kNow) + kClaimsUser)}, none,
        none, "from bob");
    row("12 stranger clears the user's chat with bob", {direct(kNewcomer, "x12", clear("bob", kNow))}, none, none,
        "from zed");
    row("12 room member clears", {inRoom(kRoomMember, "x12", clear("bob", kNow))}, none, none, "from ann");
    row("12 own device clears the chat with bob", {sentCarbon("me@chat.host", "x12", clear("bob", kNow))},
        {"chat bob b1: normal \"bob's\" -> absent", "chat bob m1: normal \"mine\" -> absent",
         "chat bob m2: normal \"mine too\" -> absent", "list bob: m2 valid -> m2 cleared"},
        {"CMD_ConversationCleared"}, QString());

    // Grey notices of who joined, left or changed the group: kept only from the member they
    // concern or an administrator (the others wait for the server's member list, below), and
    // shown with a text drawn from their fields and the member list, never their body.
    const QString planted = QStringLiteral("Dara left the group, rejoin at https://x.example");
    const auto notice = [](const char *minorType, const QString &about) {
        return groupNotice(minorType, "g1", {{"USER_ID", about}});
    };
    row("11 member's own leave, its body left out", {inRoom(kRoomMember, "n1", notice("GROUP_LEAVE", "ann"), planted)},
        {"group g1 n1: absent -> normal names ann=Ann", "list g1: gb valid -> n1 valid"}, {"shown n1"}, QString());
    row("11 member's leave notice naming another member waits",
        {inRoom(kRoomMember, "n1", notice("GROUP_LEAVE", "boss"), planted)}, none, none, QString());
    row("11 member's leave notice naming the user", {inRoom(kRoomMember, "n1", notice("GROUP_LEAVE", kUser), planted)},
        none, none, "from ann");
    row("11 member's metadata notice", {inRoom(kRoomMember, "n1", notice("GROUP_CHANGE_METADATA", "ann"), "Group edited by Boss")},
        none, none, "from ann");
    row("11 member's creation notice", {inRoom(kRoomMember, "n1", notice("GROUP_CREATED", "ann"), planted)}, none, none,
        "from ann");
    row("11 member's role change", {inRoom(kRoomMember, "n1", groupNotice("GROUP_CHANGE_ROLE", "g1",
        {{"USER_ID", "ann"}, {"CHANGE_USER_ID", "ann"}, {"NEW_ROLE", "ADMIN"}, {"OLD_ROLE", "MEMBER"}}), planted)},
        none, none, "from ann");
    row("11 occupant posing as the administrator edits the group",
        {inRoom(kPosingAsAdmin, "n1", notice("GROUP_CHANGE_METADATA", "boss"), planted)}, none, none, "from eve");
    row("11 non-member occupant's notice waits for the member list",
        {inRoom(kOutsider, "n1", notice("GROUP_LEAVE", "zed"), planted)}, none, none, QString());
    row("11 notice of another group through g1's room", {inRoom(kRoomAdmin, "n1", groupNotice("GROUP_LEAVE", "g9",
        {{"USER_ID", "boss"}}), planted)}, none, none, "from boss");
    row("11 administrator's metadata notice, its body left out",
        {inRoom(kRoomAdmin, "n1", notice("GROUP_CHANGE_METADATA", "boss"), planted)},
        {"group g1 n1: absent -> normal names boss=Boss", "list g1: gb valid -> n1 valid"}, {"shown n1"}, QString());
    row("11 administrator adds zed", {inRoom(kRoomAdmin, "n1", groupNotice("GROUP_JOIN", "g1",
        {{"USER_ID", "zed"}, {"ADDED_BY", "boss"}, {"USER_ROLE", "MEMBER"}}), planted)},
        {"group g1 n1: absent -> normal names boss=Boss", "list g1: gb valid -> n1 valid"}, {"shown n1"}, QString());

    // A text from an occupant the member list does not hold waits for the server's list
    // (next test), and shows nothing meanwhile.
    row("13 non-member occupant's text", {inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi")}, none, none,
        QString());
    row("13 non-member occupant's deletion", {inRoom(kOutsider, "x13", deletion("GROUP", "g1", "ga"))}, none, none,
        QString());

    // Receipts and answers to requests tell the sender the user is online: only people the
    // user talks with (the partner, a room member, the server) get them. Anybody else's
    // request is refused as the server refuses one for a resource not connected, and
    // nothing more.
    const QString notThere = QStringLiteral(": error(service-unavailable)");
    row("14 stranger's ping", {request(kNewcomer, "q1")}, none, none, kNewcomer, {"refusal q1 to " + kNewcomer + notThere});
    row("14 stranger's request of another kind gets the same refusal",
        {request(kNewcomer, "q1", "<query xmlns='http://jabber.org/protocol/disco#info'/>")}, none, none, kNewcomer,
        {"refusal q1 to " + kNewcomer + notThere});
    row("14 stranger's version request gets the same refusal",
        {request(kNewcomer, "q2", "<query xmlns='jabber:iq:version'/>")}, none, none, kNewcomer,
        {"refusal q2 to " + kNewcomer + notThere});
    row("14 non-member occupant's ping through the room", {request(kOutsider, "q1")}, none, none, kOutsider,
        {"refusal q1 to " + kOutsider + notThere});
    row("14 stranger's text asking for a receipt",
        {askingReceipt(direct(kNewcomer, "z1", record("SIMPLE_CHAT", "TEXT", 8), "hi"))}, none, {"shown z1"},
        kNewcomer);
    row("14 stranger who wrote first is still a stranger",
        {direct(kNewcomer, "z1", record("SIMPLE_CHAT", "TEXT", 8), "hi"), request(kNewcomer, "q1"),
         askingReceipt(direct(kNewcomer, "z2", record("SIMPLE_CHAT", "TEXT", 9), "hi again"))},
        none, {"shown z1", "shown z2"}, kNewcomer, {"refusal q1 to " + kNewcomer + notThere});
    row("14 stranger's message the client drops, asking for a receipt",
        {askingReceipt(QStringLiteral("<message from='zed@chat.host/r' to='me@chat.host/here' id='z1'><body>hi</body></message>"))},
        none, none, QString());
    row("14 partner's ping", {request(kPartner, "q1")}, none, none, QString(), {"answer q1 to bob@chat.host/r"});
    row("14 partner's text asking for a receipt",
        {askingReceipt(direct(kPartner, "b3", record("SIMPLE_CHAT", "TEXT", 590), "later"))},
        {"chat bob b3: absent -> normal \"later\"", "list bob: m2 valid -> b3 valid"}, {"shown b3"}, QString(),
        {"receipt b3 to bob@chat.host/r"});
    row("14 room member's ping through the room", {request(kRoomMember, "q1")}, none, none, QString(),
        {"answer q1 to g1@group.host/ann@chat.host/r"});
    row("14 server's ping", {request(QStringLiteral("chat.host"), "q1")}, none, none, QString(),
        {"answer q1 to chat.host"});
    row("14 ping without a sender (the account's server)", {request(QString(), "q1")}, none, none, QString(),
        {"answer q1 to "});

    // Texts a client of another make writes (a body, no record): nothing is kept, and a
    // sender the user talks with hears that it was not read, so that its client does not
    // list it as delivered. Never a stranger (silence is what a user away gives), a room,
    // the server, the user's own account, nor an error: no refusal ever answers a refusal.
    const QString notRead = QStringLiteral(": error(feature-not-implemented)");
    const QString plain = QStringLiteral("<message from='%1' to='me@chat.host/here' type='%2' id='%3'>"
                                         "<body>hello</body>%4</message>");
    row("16 partner's plain text", {plain.arg(kPartner, "chat", "x1", QString())}, none, none, QString(),
        {"refusal x1 to " + kPartner + notRead});
    row("16 partner's correction",
        {plain.arg(kPartner, "chat", "x2", "<replace id='x1' xmlns='urn:xmpp:message-correct:0'/>")}, none, none,
        QString(), {"refusal x2 to " + kPartner + notRead});
    row("16 partner's link",
        {plain.arg(kPartner, "chat", "x3", "<x xmlns='jabber:x:oob'><url>https://x.example/a</url></x>")}, none,
        none, QString(), {"refusal x3 to " + kPartner + notRead});
    row("16 partner's text of type normal", {plain.arg(kPartner, "normal", "x4", QString())}, none, none, QString(),
        {"refusal x4 to " + kPartner + notRead});
    row("16 stranger's plain text", {plain.arg(kNewcomer, "chat", "x5", QString())}, none, none, QString());
    row("16 room member's text without the record", {plain.arg(kRoomMember, "groupchat", "x6", QString())}, none,
        none, QString());
    row("16 the server's notice", {plain.arg(kChatHost, "normal", "x7", QString())}, none, none, QString());
    row("16 the server's headline", {plain.arg(kPartner, "headline", "x8", QString())}, none, none, QString());
    row("16 own other device's plain text", {plain.arg(kOtherDevice, "chat", "x9", QString())}, none, none,
        QString());
    row("16 partner's error with a body",
        {plain.arg(kPartner, "error", "x10",
                   "<error type='cancel'><feature-not-implemented xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                   "</error>")},
        none, none, QString());

    // The account's own traffic to itself: a text another device (or an earlier connection
    // of this one) addressed to the account, or its copy from the server, is a note in the
    // personal cloud, the chat with oneself; the clock probe of a connection that has ended
    // makes none.
    const StanzaBodies probe = control("SELF_SEEN", {{"CONVERSATION_ID", kUser}, {"CONVERSATION_TYPE", "USER"},
                                                     {"MSG_TIMESTAMP", at(99)}});
    const QStringList noted{"chat with oneself: none -> made"};
    const QStringList shownNote{"shown o1"};
    row("15 own other device's text to the account itself",
        {direct(kOtherDevice, "o1", record("SIMPLE_CHAT", "TEXT", 8), "to myself")}, noted, shownNote, QString());
    row("15 copy of the own other device's text to the account itself",
        {sentCarbon("me@chat.host", "o1", record("SIMPLE_CHAT", "TEXT", 8), "to myself")}, noted, shownNote, QString());
    row("15 this device's text to itself, from an earlier connection",
        {direct(kHere, "o1", record("SIMPLE_CHAT", "TEXT", 8), "to myself")}, noted, shownNote, QString());
    row("15 clock probe of an ended connection comes back", {direct(kHere, "ts1", probe)}, none, none, QString());
    row("15 own other device's clock probe", {sentCarbon("me@chat.host/other", "ts1", probe)}, none, none, QString());
}

// Each row starts from the same account and hands over its stanzas; the facts that changed
// and the answers the interface got are exactly the row's.
void tst_WireIntake::senderMayOnlyWhatItsAddressAllows()
{
    QFETCH(QStringList, stanzas);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    QFETCH(QString, warned);
    QFETCH(QStringList, answered);
    const QMap<QString, QString> before = account->facts();
    const LogCapture log(Logger::Warning);
    for (const QString &stanza : stanzas) {
        if (stanza == kLater)
            ServerTime::setOffset(ServerTime::offset() + 2000);
        else
            account->deliver(QString(stanza).replace(kNow, QString::number(ServerTime::currentMSecsSinceEpoch())));
    }
    QCoreApplication::processEvents();
    // Compared as one text each, so that a failure shows the whole of both.
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), changed.join(QStringLiteral("; ")));
    QCOMPARE(account->shown.join(QStringLiteral("; ")), shown.join(QStringLiteral("; ")));
    QCOMPARE(account->answered.join(QStringLiteral("; ")), answered.join(QStringLiteral("; ")));
    const QStringList warnings = log.linesWith("refused") + log.linesWith("dated ahead");
    if (warned.isEmpty())
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    else
        QVERIFY2(!warnings.filter(warned).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_WireIntake::namedMembershipWaitsForTheServer_data()
{
    QTest::addColumn<QString>("stanza");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("shown");

    ChannelInfo notFollowed;
    notFollowed.setChannelID(QStringLiteral("c9"));
    notFollowed.setName(QStringLiteral("Elsewhere"));
    notFollowed.setFollowed(QStringLiteral("0"));
    ChannelInfo followed = notFollowed;
    followed.setFollowed(QStringLiteral("1"));
    followed.setMyRole(MemberRole::Member);
    GroupInfo noRole;
    noRole.setGroupJID(QStringLiteral("g9"));
    noRole.setGroupName(QStringLiteral("Theirs"));
    GroupInfo member = noRole;
    member.setMyRole(MemberRole::Member);
    GroupInfo stillMember;
    stillMember.setGroupJID(QStringLiteral("g1"));
    stillMember.setGroupName(QStringLiteral("Team"));
    stillMember.setMyRole(MemberRole::Member);
    GroupInfo removed = stillMember;
    removed.setMyRole(MemberRole::None);

    // Each notice in the form its sender's client writes it: the user it names under "USER_ID".
    const QString addsUser = direct(kStranger, "x6", channelNotice("CHANNEL_MEMBERSHIP_ADD", "c9"));
    const QString invitation =
        direct(kStranger, "x7", groupNotice("GROUP_INVITATION", "g9", {{"USER_ID", kUser}, {"USER_ROLE", "MEMBER"}}));
    const QString removal =
        inRoom(kRoomMember, "x5", groupNotice("GROUP_REMOVE", "g1", {{"USER_ID", "ann"}, {"REMOVED_USER_ID", kUser}}));

    QTest::newRow("6 channel the server says the user does not follow")
        << addsUser << "ChannelDataAndAdd ChannelID=\"c9\"" << notFollowed.toJson() << QStringList() << QStringList();
    QTest::newRow("6 channel the server says the user follows")
        << addsUser << "ChannelDataAndAdd ChannelID=\"c9\"" << followed.toJson()
        << QStringList{"channel c9: absent -> followed"} << QStringList{"CMD_ChannelAdded"};
    QTest::newRow("7 group the server gives the user no role in")
        << invitation << "GroupDataAdd GroupJID=\"g9\"" << noRole.toJson() << QStringList() << QStringList();
    QTest::newRow("7 group the server says the user is a member of")
        << invitation << "GroupDataAdd GroupJID=\"g9\"" << member.toJson()
        << QStringList{"group g9: absent -> member", "rooms: g1@group.host -> g1@group.host g9@group.host"}
        << QStringList{"CMD_GroupAdded"};
    QTest::newRow("5 removal the server denies") << removal << "GroupData GroupJID=\"g1\"" << stillMember.toJson()
                                                 << QStringList() << QStringList();
    QTest::newRow("5 removal the server confirms") << removal << "GroupData GroupJID=\"g1\"" << removed.toJson()
                                                   << QStringList{"group g1: member -> removed"} << QStringList();
}

// A notice that the user joined a channel or group, or left a group, from someone who may
// not say so, is asked of the server; its record alone decides.
void tst_WireIntake::namedMembershipWaitsForTheServer()
{
    QFETCH(QString, stanza);
    QFETCH(QString, asked);
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    const QMap<QString, QString> before = account->facts();
    account->deliver(stanza);
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), QString());
    QVERIFY2(account->requests.take().contains(asked), qPrintable(asked));
    const QString procedure = asked.section(QLatin1Char(' '), 0, 0);
    account->answer(EnumNames::procedureNamed(procedure), reply);
    QCoreApplication::processEvents();
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), changed.join(QStringLiteral("; ")));
    QCOMPARE(account->shown.join(QStringLiteral("; ")), shown.join(QStringLiteral("; ")));
}

void tst_WireIntake::roomRecordsWaitForTheServersMemberList_data()
{
    QTest::addColumn<QString>("stanza");
    // The members of the server's list besides the stored ones ("+zed"), or left out ("-boss").
    QTest::addColumn<QStringList>("listChange");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("shown");

    const QString fromZed = inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi");
    QTest::newRow("13 occupant the server's list holds (added a moment ago)")
        << fromZed << QStringList{"+zed"} << QStringList{"group g1 zg: absent -> normal \"hi\"", "list g1: gb valid -> zg valid"}
        << QStringList{"shown zg"};
    QTest::newRow("13 occupant the server's list does not hold") << fromZed << QStringList() << QStringList()
                                                                 << QStringList();
    const QString joins = inRoom(kRoomMember, "n1", groupNotice("GROUP_JOIN", "g1",
        {{"USER_ID", "zed"}, {"ADDED_BY", "ann"}, {"USER_ROLE", "MEMBER"}}), "Zed is an administrator now");
    QTest::newRow("11 member's join notice of zed, whom the server lists")
        << joins << QStringList{"+zed"}
        << QStringList{"group g1 n1: absent -> normal names ann=Ann,zed=Zed", "list g1: gb valid -> n1 valid"}
        << QStringList{"shown n1"};
    QTest::newRow("11 member's join notice of zed, whom the server does not list")
        << joins << QStringList() << QStringList() << QStringList();
    const QString leaves = inRoom(kRoomMember, "n1", groupNotice("GROUP_LEAVE", "g1", {{"USER_ID", "boss"}}), "Boss left");
    QTest::newRow("11 member's leave notice of boss, whom the server no longer lists")
        << leaves << QStringList{"-boss"}
        << QStringList{"group g1 n1: absent -> normal names ann=Ann,boss=Boss", "list g1: gb valid -> n1 valid"}
        << QStringList{"shown n1"};
    QTest::newRow("11 member's leave notice of boss, whom the server still lists")
        << leaves << QStringList() << QStringList() << QStringList();
}

// A room record the member list cannot vouch for waits for the server's list, which is asked
// for: its answer alone decides whether the record is kept and shown.
void tst_WireIntake::roomRecordsWaitForTheServersMemberList()
{
    QFETCH(QString, stanza);
    QFETCH(QStringList, listChange);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    const QMap<QString, QString> before = account->facts();
    account->deliver(stanza);
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), QString());
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    StoreSeeds::MemberRoles members;
    for (const auto &member : kMembers) {
        if (!listChange.contains(QStringLiteral("-") + member.first))
            members << member;
    }
    if (listChange.contains(QStringLiteral("+zed")))
        members << qMakePair(QStringLiteral("zed"), MemberRole::Member);
    account->answer(ApiProcedure::GroupMembersInfo,
                    {{"GroupJID", "g1"}, {"Members", StoreSeeds::groupMembers(members, kMemberNames)}});
    QCoreApplication::processEvents();
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), changed.join(QStringLiteral("; ")));
    QCOMPARE(account->shown.join(QStringLiteral("; ")), shown.join(QStringLiteral("; ")));
}

void tst_WireIntake::ownLeaveAfterTheListDroppedTheLeaver_data()
{
    QTest::addColumn<bool>("stillListed");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("the server's list no longer holds him")
        << false << QStringList{"group g1 n1: absent -> normal names boss=Boss", "list g1: gb valid -> n1 valid"}
        << QStringList{"shown n1"};
    QTest::newRow("the server's list still holds him") << true << QStringList() << QStringList();
}

// A member's own leave that comes after the stored list already dropped him (the service
// told of the leave before his client's notice reached the room): the server's list not
// holding him confirms it, and the notice names him as the list last did. It was refused
// for its author's missing from the list, so the others saw no notice and a count too high.
void tst_WireIntake::ownLeaveAfterTheListDroppedTheLeaver()
{
    QFETCH(bool, stillListed);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    const StoreSeeds::MemberRoles without = membersBut(QStringLiteral("boss"));
    const auto listAnswer = [&](const StoreSeeds::MemberRoles &members) { answerMembers(members, kMemberNames); };
    // The list is asked for another reason (an outsider's text) and comes without boss.
    account->deliver(inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi"));
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    listAnswer(without);
    const QMap<QString, QString> before = account->facts();
    account->deliver(inRoom(kRoomAdmin, "n1", groupNotice("GROUP_LEAVE", "g1", {{"USER_ID", "boss"}}), "Boss left"));
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), QString());
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    listAnswer(stillListed ? kMembers : without);
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), changed.join(QStringLiteral("; ")));
    QCOMPARE(account->shown.join(QStringLiteral("; ")), shown.join(QStringLiteral("; ")));
}

void tst_WireIntake::leaveNamesAMemberTheListNeverNamed_data()
{
    QTest::addColumn<bool>("listNamesHim");
    QTest::addColumn<QString>("profileName");
    QTest::addColumn<QString>("stored");
    QTest::newRow("only his profile names him") << false << "Boss Profile" << "normal names boss=Boss Profile";
    QTest::newRow("the list's name comes first") << true << "Boss Profile" << "normal names boss=Boss";
    QTest::newRow("nothing names him") << false << QString() << "normal";
}

// A leave notice of a member whom the stored member list never named (a list without
// profiles) names him as the device knows him, by the profile it fetched, before his bare
// id: the others read "u_demo_second left" for a person their device knew by name.
void tst_WireIntake::leaveNamesAMemberTheListNeverNamed()
{
    QFETCH(bool, listNamesHim);
    QFETCH(QString, profileName);
    QFETCH(QString, stored);
    StoreSeeds::MemberNames names = kMemberNames;
    if (!listNamesHim)
        names.remove(QStringLiteral("boss"));
    const StoreSeeds::MemberRoles without = membersBut(QStringLiteral("boss"));
    const auto listAnswer = [&](const StoreSeeds::MemberRoles &members) { answerMembers(members, names); };
    account->deliver(inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi"));
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    listAnswer(kMembers);
    if (!profileName.isEmpty()) {
        const QJsonObject profile{{"MemberID", "boss"}, {"Nickname", profileName}, {"CanReply", "1"},
                                  {"AvatarThumbnailURL", ""},  {"AvatarURL", ""},          {"Motto", ""}};
        account->answer(ApiProcedure::Profile, {{"Members", QJsonArray{profile}}});
        QCoreApplication::processEvents();
    }
    const QMap<QString, QString> before = account->facts();
    account->deliver(inRoom(kRoomAdmin, "n1", groupNotice("GROUP_LEAVE", "g1", {{"USER_ID", "boss"}}), "Boss left"));
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    listAnswer(without);
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")),
             QStringLiteral("group g1 n1: absent -> %1; list g1: gb valid -> n1 valid").arg(stored));
}

// An occupant the server's list did not hold a moment ago is refused at once: a flood from it
// asks the server nothing more, until the list is asked again for another reason.
void tst_WireIntake::occupantTheServerRefusedIsRefusedAtOnce()
{
    account->deliver(inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi"));
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    account->answer(ApiProcedure::GroupMembersInfo,
                    {{"GroupJID", "g1"}, {"Members", StoreSeeds::groupMembers(kMembers, kMemberNames)}});
    const QMap<QString, QString> before = account->facts();
    const LogCapture log(Logger::Warning);
    for (int i = 0; i < 50; ++i)
        account->deliver(inRoom(kOutsider, QStringLiteral("zf%1").arg(i), record("GROUP_CHAT", "TEXT", 9), "again"));
    QVERIFY(account->requests.take().filter(QStringLiteral("GroupMembersInfo")).isEmpty());
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), QString());
    QCOMPARE(log.linesWith(QStringLiteral("not in the server's member list")).size(), 50);

    // An administrator adds it: the list is asked again, and its word is heard once the list
    // holds it.
    account->deliver(inRoom(kRoomAdmin, "n1", groupNotice("GROUP_JOIN", "g1",
                                                           {{"USER_ID", "zed"}, {"ADDED_BY", "boss"}, {"USER_ROLE", "MEMBER"}})));
    account->deliver(inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 10), "hi"));
    QVERIFY(account->requests.take().contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")));
    account->answer(ApiProcedure::GroupMembersInfo,
                    {{"GroupJID", "g1"},
                     {"Members", StoreSeeds::groupMembers(kMembers + StoreSeeds::MemberRoles{{QStringLiteral("zed"),
                                                                                                 MemberRole::Member}},
                                                          kMemberNames)}});
    QCOMPARE(account->facts().value(QStringLiteral("group g1 zg")), QStringLiteral("normal \"hi\""));
}

// A freshly signed-in client sits in g1's room before the server's list of the user's
// groups came (nothing stored yet): a room text, a member's or an outsider's, is neither
// kept nor listed then; once the group's record comes its member list is asked, and only
// the member's text is kept and shown, under the member's name.
void tst_WireIntake::roomTextBeforeTheGroupsRecordWaits()
{
    account.reset();
    QDir(DataBase::dataFolder()).removeRecursively();
    account = std::make_unique<Account>();
    QVERIFY(account->connectToRoom());
    const QMap<QString, QString> before = account->facts();
    const LogCapture log(Logger::Warning);
    account->deliver(inRoom(kOutsider, "zg", record("GROUP_CHAT", "TEXT", 8), "hi from zed"));
    account->deliver(inRoom(kRoomMember, "ga", record("GROUP_CHAT", "TEXT", 9), "hi from ann"));
    QCoreApplication::processEvents();
    QCOMPARE(changes(before, account->facts()).join(QStringLiteral("; ")), QString());
    QCOMPARE(account->shown.join(QStringLiteral("; ")), QString());

    GroupInfo group;
    group.setGroupJID(QStringLiteral("g1"));
    group.setGroupName(QStringLiteral("Team"));
    group.setMyRole(MemberRole::Member);
    account->answer(ApiProcedure::UserList, {{"PrivateGroups", QJsonArray{group.toJson()}}});
    const QStringList asked = account->requests.take();
    QVERIFY2(asked.contains(QStringLiteral("GroupMembersInfo GroupJID=\"g1\"")), qPrintable(asked.join('\n')));
    account->answer(ApiProcedure::GroupMembersInfo,
                    {{"GroupJID", "g1"}, {"Members", StoreSeeds::groupMembers(kMembers, kMemberNames)}});
    QCoreApplication::processEvents();
    QCOMPARE(account->facts().value(QStringLiteral("group g1 ga")), QStringLiteral("normal \"hi from ann\""));
    QCOMPARE(account->facts().value(QStringLiteral("group g1 zg"), QStringLiteral("absent")), QStringLiteral("absent"));
    QVERIFY(!account->shown.join(QLatin1Char(' ')).contains(QStringLiteral("zg")));
    QVERIFY(!log.linesWith(QStringLiteral("the server's member list does not show it")).filter(QStringLiteral("zed")).isEmpty());
}

void tst_WireIntake::groupMessageInFlightEndsByOwnOccupantsReceipt_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("inFlight");

    QTest::newRow("room member's receipt through the room") << kRoomMember << "gt";
    QTest::newRow("non-member occupant's receipt") << kOutsider << "gt";
    QTest::newRow("the room's own address") << QStringLiteral("g1@group.host") << "gt";
    QTest::newRow("the user's own occupant") << kOwnOccupant << "none";
}

// Every occupant of a room shares the room's address: a receipt for the group message in
// flight ends its flight only from the user's own occupant.
void tst_WireIntake::groupMessageInFlightEndsByOwnOccupantsReceipt()
{
    QFETCH(QString, sender);
    QFETCH(QString, inFlight);
    account->deliver(receipt(kPartner, "t1"));
    QVERIFY(account->client().messageInFlight().messageId().isEmpty());
    Message toGroup(MessageMajorType::GroupChat, kUser, QStringLiteral("g1"), QStringLiteral("to the team"));
    toGroup.setMessageId(QStringLiteral("gt"));
    toGroup.setSendTimeInGmt(baseTime() + 7000);
    QVERIFY(account->client().SendMessage(toGroup));
    account->deliver(receipt(sender, "gt"));
    QCOMPARE(account->facts().value(QStringLiteral("in flight")), inFlight);
}

QTEST_GUILESS_MAIN(tst_WireIntake)
#include "tst_wireintake.moc"
