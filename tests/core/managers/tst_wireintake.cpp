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
#include <QXmppClientExtension.h>
#include <QXmppPresence.h>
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
const QHash<QString, QString> &occupants()
{
    static const QHash<QString, QString> realAddresses{
        {kOwnOccupant, kHere}, {kRoomAdmin, kOwner}, {kRoomMember, QStringLiteral("ann@chat.host/r")},
        {kPosingAsUser, kStranger}, {kPosingAsAdmin, kStranger}, {kAnonymous, QString()}};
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

    Account()
    {
        QObject::connect(&manager, &CommandReceiver::commandResponse, [this](Command command, QVariant value) {
            if (const QString line = shownLine(command, value); !line.isEmpty())
                shown << line;
        });
    }

    KelvaniXMPPClient &client() { return manager.xmppManager()->chatClient(); }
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

    // Hands the stanza over as the stream does: a presence to the rooms, a message to the
    // client's extensions in the order they were installed, until one takes it.
    void deliver(const QString &text)
    {
        QDomDocument document;
        QVERIFY2(document.setContent(text, true), qPrintable(text));
        const QDomElement element = document.documentElement();
        if (element.tagName() == QLatin1String("presence")) {
            QXmppPresence parsed;
            parsed.parse(element);
            emit client().presenceReceived(parsed);
            return;
        }
        const QList<QXmppClientExtension *> extensions = client().extensions();
        for (QXmppClientExtension *extension : extensions) {
            if (extension->handleStanza(element))
                return;
        }
    }

    void answer(ApiProcedure::Type procedure, const QJsonObject &reply)
    {
        manager.result(procedure, ApiResultCode::Success);
        manager.processReply(procedure, reply);
    }

    bool open()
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
        for (auto it = occupants().constBegin(); it != occupants().constEnd(); ++it)
            deliver(presence(it.key(), it.value()));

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
        stored("group", "g1", {"ga", "gb"},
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
        for (const QString &id : {QStringLiteral("bob"), QStringLiteral("g1"), QStringLiteral("c1")})
            seen.insert(QStringLiteral("list ") + id, listEntry(id));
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
    StoreSeeds::seedGroup(group, {{QStringLiteral("boss"), MemberRole::Admin},
                                  {QStringLiteral("ann"), MemberRole::Member},
                                  {QStringLiteral("eve"), MemberRole::Member},
                                  {kUser, MemberRole::Member}});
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

private:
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

    const QStringList none;
    const auto row = [](const char *name, const QStringList &stanzas, const QStringList &changed,
                        const QStringList &shown, const QString &warned) {
        QTest::newRow(name) << stanzas << changed << shown << warned;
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
    row("9 partner's clear dated far ahead does not hold off later clears",
        {direct(kPartner, "x9", clear(kUser, farFuture())),
         direct(kPartner, "b3", record("SIMPLE_CHAT", "TEXT", 590), "later"), kLater,
         sentCarbon("bob@chat.host", "x10", clear("bob", kNow))},
        {"chat bob b1: normal \"bob's\" -> absent", "chat bob m1: normal \"mine\" -> absent",
         "chat bob m2: normal \"mine too\" -> absent", "list bob: m2 valid -> b3 cleared"},
        {"CMD_ConversationCleared", "shown b3", "CMD_ConversationCleared"}, "from bob");
}

// Each row starts from the same account and hands over its stanzas; the facts that changed
// and the answers the interface got are exactly the row's.
void tst_WireIntake::senderMayOnlyWhatItsAddressAllows()
{
    QFETCH(QStringList, stanzas);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, shown);
    QFETCH(QString, warned);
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

QTEST_GUILESS_MAIN(tst_WireIntake)
#include "tst_wireintake.moc"
