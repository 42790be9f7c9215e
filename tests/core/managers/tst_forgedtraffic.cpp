#include "managers/Manager.h"
#include "managers/channels/ChannelManager.h"
#include "managers/chats/ChatManager.h"
#include "managers/groups/GroupManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/MemberRole.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "localstack/ProsodyRig.h"
#include "support/CoreOnServers.h"
#include "support/LogCapture.h"
#include "support/StoreSeeds.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChannelTestService.h"
#include "testserver/GroupsTestService.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/MUCExtention.h"
#include "xmpp/SMPacket.h"
#include "xmpp/ServerInfo.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QThread>
#include <QXmppElement.h>
#include <QXmppLogger.h>
#include <QXmppMucManager.h>
#include <QXmppPingIq.h>
#include <QXmppUtils.h>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("forged-user-pw");
// The partner, who also administers the group g1 and the channel c1.
const QString kPartner = QStringLiteral("bob");
const QString kPartnerPassword = QStringLiteral("forged-bob-pw");
// The forger: a member of g1, and an account on the bot host named like the user.
const QString kForger = QStringLiteral("eve");
const QString kForgerPassword = QStringLiteral("forged-eve-pw");
// The stranger: no contact, no chat, in no group's member list; yet it sits in g1's room.
const QString kOutsider = QStringLiteral("zed");
const QString kOutsiderPassword = QStringLiteral("forged-zed-pw");
const QString kGroup = QStringLiteral("g1");
const QString kChannel = QStringLiteral("c1");

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, CoreOnServers::WaitMs);
}

Message control(int minorType, const QJsonObject &record, const QString &chatId,
                int conversationType = ConversationType::User)
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setJsonObject(record);
    message.setFrom(chatId);
    message.setControlMessageConversationType(conversationType);
    message.generateMessageId();
    return message;
}

Message text(int majorType, const QString &chatId, const QString &id, const QString &body)
{
    Message message(majorType, QString(), chatId, body);
    message.setMessageId(id);
    message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    return message;
}

QJsonObject deletionOf(const QString &conversation, int type, const QSet<QString> &ids, bool forBothSides)
{
    MessageDeletedMessage deleted;
    deleted.setConversationId(conversation);
    deleted.setConversationType(type);
    deleted.setMessageIds(ids);
    deleted.setDeleteInReceiver(forBothSides);
    deleted.setDeleteTimestamp(QDateTime::currentMSecsSinceEpoch());
    return deleted.toJson();
}

// A stanza as a sender's own client may write it: any type, any recipient, and bodies the
// record's own form leaves out (claims of another author, say) after the record's.
KelvaniXMPPMessage written(const Message &record, QXmppMessage::Type type, const QString &to,
                           const QList<QPair<QString, QString>> &bodies = {})
{
    KelvaniXMPPMessage stanza(record, QString());
    stanza.setType(type);
    stanza.setTo(to);
    QXmppElementList elements = stanza.extensions();
    for (const auto &body : bodies) {
        QXmppElement element;
        element.setTagName(QStringLiteral("body"));
        element.setAttribute(QStringLiteral("xml:lang"), body.first);
        element.setValue(body.second);
        elements << element;
    }
    stanza.setExtensions(elements);
    return stanza;
}

// The forger's client on a thread of its own: what it writes reaches the server while the
// user's core, on the test thread, reads nothing.
class Forger
{
public:
    ~Forger()
    {
        run([this] {
            delete m_peer;
            delete m_logger;
            return true;
        });
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    bool signIn(const ServerInfo &info)
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        return run([this, info] {
            m_peer = new ChatPeer;
            listen();
            return m_peer->signIn(info);
        });
    }

    // Runs `work` with the forger's client on its thread; the test thread waits meanwhile.
    bool run(const std::function<bool()> &work)
    {
        bool done = false;
        QMetaObject::invokeMethod(m_context, [&] { done = work(); }, Qt::BlockingQueuedConnection);
        return done;
    }

    // Into the room under a nickname of the forger's choosing.
    bool joinRoom(const QString &roomJid, const QString &nickname)
    {
        return run([this, roomJid, nickname] {
            QXmppMucRoom *room = m_peer->client.findExtension<MUCExtention>()->addRoom(roomJid);
            room->setNickName(nickname);
            QSignalSpy joined(room, &QXmppMucRoom::joined);
            return room->join() && joined.wait(CoreOnServers::WaitMs);
        });
    }

    // Writes the stanzas, then a message to the forger itself whose acknowledgement shows
    // that the server has taken every one of them.
    bool write(const QList<QXmppMessage> &stanzas)
    {
        return run([this, stanzas] {
            for (const QXmppMessage &stanza : stanzas)
                m_peer->client.sendPacket(stanza);
            return acknowledged();
        });
    }

    // Writes each text as it stands, as a client the project did not write may write
    // anything (elements the library could not even build), then waits as `write` does.
    bool writeRaw(const QList<QByteArray> &texts)
    {
        return run([this, texts] {
            for (const QByteArray &text : texts)
                m_peer->client.sendStreamManagementPacket(text, false);
            return acknowledged();
        });
    }

    bool ping(const QString &to, const QString &id)
    {
        return run([this, to, id] {
            QXmppPingIq ping;
            ping.setTo(to);
            ping.setId(id);
            return m_peer->client.sendPacket(ping);
        });
    }

    // The text of the answer to the request `id` that reached the forger; empty before.
    QString answerText(const QString &id)
    {
        QString found;
        run([this, &found, id] {
            for (const QString &text : qAsConst(m_received)) {
                QDomDocument document;
                if (document.setContent(text) && document.documentElement().tagName() == QLatin1String("iq")
                    && document.documentElement().attribute(QStringLiteral("id")) == id)
                    found = text;
            }
            return true;
        });
        return found;
    }

    // The ids of the answers and receipts that reached the forger, and its texts' ids.
    QStringList heard()
    {
        QStringList copy;
        run([this, &copy] {
            copy = m_heard;
            for (const Message &message : m_peer->arrived)
                copy << message.messageId();
            return true;
        });
        return copy;
    }

private:
    bool acknowledged()
    {
        return m_peer->send(text(MessageMajorType::SimpleChat, QString(), QString(), QStringLiteral("taken")),
                            QXmppUtils::jidToUser(m_peer->client.configuration().jidBare()));
    }
    void listen()
    {
        m_logger = new QXmppLogger;
        m_logger->setLoggingType(QXmppLogger::SignalLogging);
        m_logger->setMessageTypes(QXmppLogger::ReceivedMessage);
        m_peer->client.setLogger(m_logger);
        QObject::connect(m_logger, &QXmppLogger::message, m_logger,
                         [this](QXmppLogger::MessageType, const QString &text) { m_received << text; });
        QObject::connect(&m_peer->client, &QXmppClient::iqReceived, &m_peer->client,
                         [this](const QXmppIq &iq) { m_heard << QStringLiteral("answer ") + iq.id(); });
        QObject::connect(&m_peer->client, &KelvaniXMPPClient::delivery, &m_peer->client,
                         [this](const QString &, const QString &id) { m_heard << QStringLiteral("receipt ") + id; });
    }

    QThread m_thread;
    QObject *m_context = nullptr;
    ChatPeer *m_peer = nullptr;
    QXmppLogger *m_logger = nullptr;
    QStringList m_heard;
    // Every stanza that reached the forger, as the server wrote it.
    QStringList m_received;
};

struct Core : CoreOnServers {
    ChatManager *chats() const { return manager.findChild<ChatManager *>(); }
    GroupManager *groups() const { return manager.findChild<GroupManager *>(); }
    ChannelManager *channels() const { return manager.findChild<ChannelManager *>(); }
    KelvaniXMPPClient &client() { return manager.xmppManager()->chatClient(); }

    // How a stored message stands: "absent", or its condition and whether it is forwarded.
    QString stored(const QString &chat, const QString &id) const
    {
        DraftMessage draft;
        draft.setConversationId(chat);
        draft.setDraftReplyMessageId(id);
        Message found;
        const bool has = chats()->draftReplyMessage(draft, &found) || groups()->setDraftMessage(draft, &found)
            || channels()->setDraftMessage(draft, &found);
        if (!has)
            return QStringLiteral("absent");
        return messageConditionName(found.condition()).toLower() + QLatin1Char(' ') + found.messageBody()
            + (found.isForwarded() ? QStringLiteral(" forwarded") : QString());
    }
    QStringList answered(Command command) const
    {
        QStringList ids;
        for (const Message &message : payloads<Message>(command))
            ids << message.messageId();
        return ids;
    }
    QStringList states(const QString &id) const
    {
        QStringList heard;
        for (const MessageStateChange &change : payloads<MessageStateChange>(CMD_MessageStateChanged)) {
            if (change.messageId() == id)
                heard << QString::number(change.state());
        }
        return heard;
    }
};

// The partner as a room member too: every message it receives.
struct Member : ChatPeer {
    bool heard(const QString &id) const
    {
        return std::any_of(arrived.cbegin(), arrived.cend(), [&](const Message &m) { return m.messageId() == id; });
    }
};

// An element as text with its attributes in order and its sender and id left out: what
// two answers to two requests have in common when they say the same. The language is left
// out too: prosody stamps the language of the writer's stream on every stanza a client
// writes, which the server's own answers do not carry.
QString shapeOf(const QDomElement &element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        if (attribute.name() != QLatin1String("from") && attribute.name() != QLatin1String("id")
            && attribute.localName() != QLatin1String("lang"))
            attributes << attribute.name() + QLatin1Char('=') + attribute.value();
    }
    attributes.sort();
    QString text = QLatin1Char('<') + element.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
        + QLatin1Char('>');
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        text += child.isElement() ? shapeOf(child.toElement()) : child.nodeValue();
    return text + QStringLiteral("</>");
}

QString shapeOf(const QString &stanza)
{
    QDomDocument document;
    return document.setContent(stanza, true) ? shapeOf(document.documentElement()) : QStringLiteral("unreadable");
}

void seedStores(const QString &user)
{
    GroupInfo group;
    group.setGroupJID(kGroup);
    group.setGroupName(QStringLiteral("Team"));
    group.setMyRole(MemberRole::Member);
    StoreSeeds::seedGroup(group, {{kPartner, MemberRole::Admin}, {kForger, MemberRole::Member}, {user, MemberRole::Member}});
    ChannelInfo channel;
    channel.setChannelID(kChannel);
    channel.setName(QStringLiteral("News"));
    channel.setFollowed(QStringLiteral("1"));
    channel.setMyRole(MemberRole::Member);
    channel.setOwnerUsername(kPartner);
    channel.setAdmins({kPartner});
    StoreSeeds::seedChannel(channel);
}

} // namespace

// Three accounts on the private chat server, the user's whole core among them, and group
// g1's room: what the forger tries (a bot account named like the user, a nickname posing as
// the user or the administrator, claims of other authors in its bodies, copies, receipts
// and bounces of the message in flight) changes nothing stored or shown, while what the
// partner, who administers the group and the channel, does still works.
class tst_ForgedTraffic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forgeriesChangeNothing();
    void forgedEndsLeaveTheMessageInFlight();
    void deepStanzasLeaveTheClientAlive();
    void overloadedStanzasLeaveTheClientAlive_data();
    void overloadedStanzasLeaveTheClientAlive();
    void strangersLearnNothingOfTheUser();
    void outsidersCannotSpeakOrPlantNotices();
    void partnerAndAdministratorStillAct();

private:
    QString user() const { return web.service.issuedUsername(); }
    QString userAddress() const { return user() + QLatin1Char('@') + rig.host(); }
    QString roomJid() const { return kGroup + QLatin1Char('@') + rig.roomHost(); }
    ServerInfo record(const QString &account, const QString &password, const QString &host = QString()) const;
    // Waits for the forger's next text to the user, which the server delivers after
    // everything the forger wrote before it.
    bool forgerDone();
    // The same for the outsider.
    bool outsiderDone();
    // Group g1 as the server's groups service holds it, with the members named.
    QJsonObject groupOnServer(const QStringList &members) const;

    ProsodyRig rig;
    WebApiServerRig web;
    ChannelTestService channelService{&web.server, &web.service};
    GroupsTestService groupService{&web.server, &web.service};
    std::unique_ptr<Core> core;
    std::unique_ptr<Member> partner;
    std::unique_ptr<ChatPeer> botAccount;
    std::unique_ptr<Forger> forger;
    std::unique_ptr<Forger> outsider;
    QString mine;
    int markers = 0;
};

ServerInfo tst_ForgedTraffic::record(const QString &account, const QString &password, const QString &host) const
{
    QJsonObject json = rig.serverRecord(account, password, QStringLiteral("tls"), QStringLiteral("plain"));
    if (!host.isEmpty())
        json.insert(QStringLiteral("Hostname"), host);
    ServerInfo info;
    info.fromJson(json);
    return info;
}

void tst_ForgedTraffic::initTestCase()
{
    // A server that takes larger stanzas than prosody's default, as a deep one needs, and
    // keeps what an account's last connection did not acknowledge.
    rig.setStanzaSizeLimit(4 * 1024 * 1024);
    rig.setOfflineStorage(true);
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPartner, kPartnerPassword, &error), qPrintable(error));
    QVERIFY(rig.addAccount(kForger, kForgerPassword));
    QVERIFY(rig.addAccount(kOutsider, kOutsiderPassword));
    groupService.addGroup(groupOnServer({user(), kPartner, kForger}));
    QVERIFY(rig.addAccount(user(), kForgerPassword, rig.botHost()));
    BotAddress::setBotDomain(rig.botHost());
    seedStores(user());
    // A channel the user does not follow, as the server tells of it.
    QJsonObject elsewhere = ChannelTestService::channelRecord(QStringLiteral("c9"), QStringLiteral("Elsewhere"),
                                                              QStringLiteral("NONE"));
    elsewhere.insert(QStringLiteral("Followed"), QStringLiteral("0"));
    channelService.setChannelRecord(elsewhere);

    core = std::make_unique<Core>();
    QVERIFY(core->start());
    // The test thread stops reading for a while in the second test; the stream stays.
    core->client().setAcknowledgementTimeoutOverride(60000);
    partner = std::make_unique<Member>();
    QVERIFY(partner->signIn(record(kPartner, kPartnerPassword)));
    partner->client.setRoom(kGroup);
    botAccount = std::make_unique<ChatPeer>();
    QVERIFY(botAccount->signIn(record(user(), kForgerPassword, rig.botHost())));
    forger = std::make_unique<Forger>();
    QVERIFY(forger->signIn(record(kForger, kForgerPassword)));
    // The forger's nickname claims the user.
    QVERIFY2(forger->joinRoom(roomJid(), userAddress() + QStringLiteral("/x")), qPrintable(rig.serverLog().right(8000)));
    outsider = std::make_unique<Forger>();
    QVERIFY(outsider->signIn(record(kOutsider, kOutsiderPassword)));
    QVERIFY(outsider->joinRoom(roomJid(), kOutsider + QLatin1Char('@') + rig.host() + QStringLiteral("/z")));
    QVERIFY(waitFor([this] { return core->client().joinedRoomJids().contains(roomJid())
                                    && partner->client.joinedRoomJids().contains(roomJid()); }));

    // What there is to forge against: a text of each side, the partner's post, the
    // partner's group message forwarded from elsewhere and the forger's own.
    QVERIFY(partner->send(text(MessageMajorType::SimpleChat, QString(), QStringLiteral("b1"), QStringLiteral("bob's")),
                          user()));
    QVERIFY(partner->send(text(MessageMajorType::SimpleChat, QString(), QStringLiteral("b2"), QStringLiteral("bob's too")),
                          user()));
    core->answers.clear();
    core->manager.processCommand(CMD_SendMessage, QVariant::fromValue(text(MessageMajorType::SimpleChat, kPartner,
                                                                           QString(), QStringLiteral("mine"))));
    mine = core->pairIds().value(0);
    QVERIFY(waitFor([this] { return core->states(mine).contains(QStringLiteral("2")); }));
    const Message post = text(MessageMajorType::ChannelChat, kChannel, QStringLiteral("p1"), QStringLiteral("news"));
    partner->client.sendPacket(written(post, QXmppMessage::Chat, userAddress(), {{"CHANNEL_ID", kChannel}}));
    Message forwarded = text(MessageMajorType::GroupChat, kGroup, QStringLiteral("gb"), QStringLiteral("team"));
    forwarded.setForwardGroupType(ConversationType::User);
    forwarded.setForwardMessageId(QStringLiteral("x0"));
    forwarded.setForwardUserId(QStringLiteral("carol"));
    QVERIFY(partner->send(forwarded, kGroup));
    QVERIFY(forger->write({written(text(MessageMajorType::GroupChat, kGroup, QStringLiteral("ge"), QStringLiteral("eve's")),
                                   QXmppMessage::GroupChat, roomJid())}));
    const auto setUp = [this] {
        return QStringList{core->stored(kPartner, QStringLiteral("b2")), core->stored(kChannel, QStringLiteral("p1")),
                           core->stored(kGroup, QStringLiteral("gb")), core->stored(kGroup, QStringLiteral("ge"))};
    };
    const QStringList expected{"normal bob's too", "normal news", "normal team forwarded", "normal eve's"};
    waitFor([&] { return setUp() == expected; });
    QCOMPARE(setUp(), expected);
}

QJsonObject tst_ForgedTraffic::groupOnServer(const QStringList &members) const
{
    QJsonArray list;
    for (const QString &member : members) {
        list.append(QJsonObject{{QStringLiteral("Username"), member},
                                {QStringLiteral("Role"), groupRoleToString(member == kPartner ? MemberRole::Admin
                                                                                                : MemberRole::Member)}});
    }
    return {{QStringLiteral("GroupJID"), kGroup}, {QStringLiteral("GroupName"), QStringLiteral("Team")},
            {QStringLiteral("Username"), kPartner}, {QStringLiteral("Members"), list}};
}

bool tst_ForgedTraffic::outsiderDone()
{
    const QString id = QStringLiteral("marker%1").arg(++markers);
    const KelvaniXMPPMessage marker = written(text(MessageMajorType::SimpleChat, user(), id, QStringLiteral("done")),
                                             QXmppMessage::Chat, userAddress());
    return outsider->write({marker}) && waitFor([&] { return core->pairIds().contains(id); });
}

bool tst_ForgedTraffic::forgerDone()
{
    const QString id = QStringLiteral("marker%1").arg(++markers);
    const KelvaniXMPPMessage marker = written(text(MessageMajorType::SimpleChat, user(), id, QStringLiteral("done")),
                                             QXmppMessage::Chat, userAddress());
    return forger->write({marker}) && waitFor([&] { return core->pairIds().contains(id); });
}

// The forger's attempts, each in the form a forging client can write: nothing stored
// changes, the interface hears of no deletion, edit, removal or new channel or group, the
// user stays in the group and its room, and the forger's next text still arrives.
void tst_ForgedTraffic::forgeriesChangeNothing()
{
    const QString me = user();
    const LogCapture log(Logger::Warning);
    const QJsonObject bothSides = deletionOf(kPartner, ConversationType::User, {mine, QStringLiteral("b1")}, false);
    // The bot host's account named like the user: a deletion in the user's chat with bob.
    QVERIFY(botAccount->send(control(MessageMinorType::MessageDeleted, bothSides, me), me));

    core->answers.clear();
    const QList<QPair<QString, QString>> claimsPartner{{QStringLiteral("USER_ID"), kPartner}};
    ChannelBulkMessageRemovedMessage removal;
    removal.setChannelId(kChannel);
    removal.addMessageId(QStringLiteral("p1"));
    const QJsonObject edit{{QStringLiteral("CHANNEL_ID"), kChannel}, {QStringLiteral("ORIGINAL_MESSAGE_ID"), QStringLiteral("p1")},
                           {QStringLiteral("MESSAGE_CONTENT"), QStringLiteral("forged")},
                           {QStringLiteral("UPDATE_TIMESTAMP"), QString::number(QDateTime::currentMSecsSinceEpoch())}};
    RemoveForwardTagMessage untag;
    untag.setConversationId(kGroup);
    untag.setConversationType(ConversationType::Group);
    untag.setMessageId(QStringLiteral("gb"));
    GroupRemoveMessage removesUser;
    removesUser.setJid(kGroup);
    removesUser.setSecondaryUserId(kPartner);
    removesUser.setRemovedUserId(me);
    ChannelMembershipAddMessage addsUser;
    addsUser.setChannelId(QStringLiteral("c9"));
    addsUser.setSecondaryUserId(kForger);
    addsUser.setUserRole(MemberRole::Member);
    GroupInvitationMessage invitesUser;
    invitesUser.setJid(QStringLiteral("g9"));
    invitesUser.setSecondaryUserId(me);
    invitesUser.setUserRole(MemberRole::Member);
    const QString to = userAddress();
    const QList<QXmppMessage> forgeries{
        // The room occupant whose nickname claims the user deletes in the user's chat.
        written(control(MessageMinorType::MessageDeleted, bothSides, kGroup), QXmppMessage::GroupChat, roomJid()),
        // A post and post changes in the partner's channel, claiming the partner.
        written(text(MessageMajorType::ChannelChat, kChannel, QStringLiteral("pf"), QStringLiteral("forged")),
                QXmppMessage::Chat, to, claimsPartner + QList<QPair<QString, QString>>{{"CHANNEL_ID", kChannel}}),
        written(control(MessageMinorType::ChannelMessageEdited, edit, me), QXmppMessage::Chat, to, claimsPartner),
        written(control(MessageMinorType::ChannelBulkMessageRemoved, removal.toJson(), me), QXmppMessage::Chat, to,
                claimsPartner),
        // The group administrator's powers claimed over a direct chat.
        written(control(MessageMinorType::MessageDeleted, deletionOf(kGroup, ConversationType::Group, {"gb"}, true),
                        kGroup, ConversationType::Group),
                QXmppMessage::Chat, to, claimsPartner),
        written(control(MessageMinorType::RmForwardTag, untag.toJson(), me), QXmppMessage::Chat, to, claimsPartner),
        // A plain member's removal of the user, in the room.
        written(control(MessageMinorType::GroupRemove, removesUser.toJson(), kGroup, ConversationType::Group),
                QXmppMessage::GroupChat, roomJid(), claimsPartner),
        // A channel and a room the user is said to have joined.
        written(control(MessageMinorType::ChannelMembershipAdd, addsUser.toJson(), me), QXmppMessage::Chat, to),
        written(control(MessageMinorType::GroupInvitation, invitesUser.toJson(), me), QXmppMessage::Chat, to,
                {{QStringLiteral("SECONDARY_USER_ID"), me}, {QStringLiteral("USER_ID"), kForger}}),
    };
    QVERIFY(forger->write(forgeries));
    QVERIFY(forgerDone());
    // The channel the forger named was asked of the server, and its answer taken.
    QVERIFY(waitFor([&] {
        ChannelInfo named;
        return !log.linesWith(QStringLiteral("channel c9")).isEmpty()
            || core->channels()->findChannelInfo(QStringLiteral("c9"), &named);
    }));

    QCOMPARE(core->stored(kPartner, mine), QStringLiteral("normal mine"));
    QCOMPARE(core->stored(kPartner, QStringLiteral("b1")), QStringLiteral("normal bob's"));
    QCOMPARE(core->stored(kChannel, QStringLiteral("p1")), QStringLiteral("normal news"));
    QCOMPARE(core->stored(kChannel, QStringLiteral("pf")), QStringLiteral("absent"));
    QCOMPARE(core->stored(kGroup, QStringLiteral("gb")), QStringLiteral("normal team forwarded"));
    QVERIFY(core->answered(CMD_DeleteMessage).isEmpty());
    QVERIFY(core->answered(CMD_EditMessage).isEmpty());
    QVERIFY(core->payloads<ChannelBulkMessageRemovedMessage>(CMD_DeleteChannelMessage).isEmpty());
    QVERIFY(core->payloads<ChannelInfo>(CMD_ChannelAdded).isEmpty());
    ChannelInfo channel;
    QVERIFY(!core->channels()->findChannelInfo(QStringLiteral("c9"), &channel));
    GroupInfo group;
    QVERIFY(core->groups()->findGroupInfo(kGroup, &group));
    QVERIFY(!group.removed());
    QVERIFY(core->client().joinedRoomJids().contains(roomJid()));
    QVERIFY(!core->client().roomJids().contains(QStringLiteral("g9@") + rig.roomHost()));
}

// The user's group message is in flight while the test thread reads nothing; the forger
// sends a bounce, a receipt and copies with its id, one to one and through the room under
// the nickname claiming the user. None of them ends it: the message still leaves, the
// partner gets it, and it is shown seen once the room's real copy is back, never failed.
void tst_ForgedTraffic::forgedEndsLeaveTheMessageInFlight()
{
    QVERIFY(waitFor([this] { return core->manager.xmppManager()->currentMessageId().isEmpty(); }));
    core->answers.clear();
    const QString id = QStringLiteral("inflight1");
    core->manager.processCommand(CMD_SendMessage,
                                 QVariant::fromValue(text(MessageMajorType::GroupChat, kGroup, id, QStringLiteral("hi"))));
    QCOMPARE(core->client().messageInFlight().messageId(), id);

    const QString fullJid = core->client().fullJid();
    QXmppMessage bounce;
    bounce.setType(QXmppMessage::Error);
    bounce.setId(id);
    bounce.setTo(fullJid);
    bounce.setError(QXmppStanza::Error(QXmppStanza::Error::Cancel, QXmppStanza::Error::ItemNotFound));
    QXmppMessage receipt;
    receipt.setTo(fullJid);
    receipt.setReceiptId(id);
    const Message copy = text(MessageMajorType::GroupChat, kGroup, id, QStringLiteral("copy"));
    QVERIFY(forger->write({bounce, receipt, written(copy, QXmppMessage::Chat, userAddress()),
                           written(copy, QXmppMessage::GroupChat, roomJid())}));

    QVERIFY(waitFor([&] { return partner->heard(id) && core->states(id).contains(QStringLiteral("3")); }));
    QVERIFY(!core->states(id).contains(QStringLiteral("4")));
    QCOMPARE(core->stored(kGroup, id), QStringLiteral("normal hi"));
}

// A stranger's stanzas nested 6,000, 60,000 and 100,000 deep, each under the server's stanza
// limit: the client drops the two the server hands on (prosody itself runs out of stack on
// the deepest and drops it) with a warning naming the stranger, counts them as read, and the
// stranger's next text still arrives. One sent while the user is away (100 deep: prosody's
// store cannot keep deeper ones) is kept by the server and handed over at the next
// connection: dropped again, and acknowledged then, so that the connection after it brings
// nothing back.
void tst_ForgedTraffic::deepStanzasLeaveTheClientAlive()
{
    const auto deep = [this](const QString &id, int depth) {
        QByteArray nested;
        nested.reserve(depth * 7);
        for (int i = 0; i < depth; ++i)
            nested += "<a>";
        for (int i = 0; i < depth; ++i)
            nested += "</a>";
        return QStringLiteral("<message to='%1' type='chat' id='%2'><body>deep</body>").arg(userAddress(), id).toUtf8()
            + nested + QByteArrayLiteral("</message>");
    };
    const auto refusals = [](const LogCapture &log) {
        return log.linesWith(QStringLiteral("nested deeper than")).filter(kOutsider + QLatin1Char('@')).size();
    };
    {
        const LogCapture log(Logger::Warning);
        QVERIFY(outsider->writeRaw({deep(QStringLiteral("deep1"), 6000), deep(QStringLiteral("deep2"), 60000),
                                    deep(QStringLiteral("deep3"), 100000)}));
        QVERIFY(outsiderDone());
        // The client's own warnings reach the log on their own time: waited for, not read early.
        QVERIFY(waitFor([&] { return refusals(log) >= 2; }));
        QCOMPARE(refusals(log), 2);
    }

    const QObject listening;
    // The user goes away (the server then keeps what comes for the user, and what the
    // connection did not acknowledge) and comes back.
    const auto awayAndBack = [&](const std::function<void()> &meanwhile) {
        // The client's count of everything it read goes to the server before it leaves, as
        // its answer to the server's next request would: what the server keeps then is only
        // what the client did not count.
        SMPacket count(SMPacket::Answer);
        count.setH(core->client().inboundStanzaCount());
        QByteArray answer;
        if (!count.serialize(&answer) || !core->client().sendStreamManagementPacket(answer, false))
            return false;
        QSignalSpy down(&core->client(), &QXmppClient::disconnected);
        core->client().disconnectFromServer();
        if (down.isEmpty() && !down.wait(CoreOnServers::WaitMs))
            return false;
        meanwhile();
        QSignalSpy up(&core->client(), &QXmppClient::connected);
        return core->client().connectToChatServer() && up.wait(CoreOnServers::WaitMs);
    };
    {
        const LogCapture log(Logger::Warning);
        QVERIFY(awayAndBack([&] { QVERIFY(outsider->writeRaw({deep(QStringLiteral("deep4"), 100)})); }));
        QVERIFY(outsiderDone());
        QVERIFY(waitFor([&] { return refusals(log) >= 1; }));
        QCOMPARE(refusals(log), 1);
    }
    {
        const LogCapture log(Logger::Warning);
        QStringList fromOutsider;
        QObject::connect(&core->client(), &KelvaniXMPPClient::receivedKelvani, &listening,
                         [&](const Message &message, const QString &sender) {
                             if (QXmppUtils::jidToUser(sender) == kOutsider)
                                 fromOutsider << message.messageId();
                         });
        QVERIFY(awayAndBack([] {}));
        QVERIFY(outsiderDone());
        QCOMPARE(refusals(log), 0);
        // Nothing the server kept comes again: only the outsider's new text.
        QCOMPARE(fromOutsider, QStringList{QStringLiteral("marker%1").arg(markers)});
    }
}

void tst_ForgedTraffic::overloadedStanzasLeaveTheClientAlive_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("bodies");
    // Plain text of as many bytes, which the client reads: the server's and the writer's
    // share of the time for a stanza of that size.
    QTest::addColumn<int>("filler");
    // 20,000 attributes stay under prosody's default stanza limit; this server's raised one
    // lets 100,000 through.
    QTest::newRow("5,000 attributes") << 5000 << 0 << 0;
    QTest::newRow("20,000 attributes") << 20000 << 0 << 0;
    QTest::newRow("100,000 attributes") << 100000 << 0 << 0;
    QTest::newRow("1 MB of plain text, for the server's share") << 0 << 0 << 1088900;
    QTest::newRow("10,000 keyed bodies") << 0 << 10000 << 0;
}

// A stranger's text with one element of thousands of attributes, or thousands of keyed
// bodies, which the parsers behind the reader would take seconds to minutes over: the
// client drops it unread with a warning naming the stranger, and the stranger's next text
// arrives within moments. The figure printed is the time from the stranger's writing to
// the next text's arrival; a stanza of plain text as large shows what of it is the
// server's and the writer's.
void tst_ForgedTraffic::overloadedStanzasLeaveTheClientAlive()
{
    QFETCH(int, attributes);
    QFETCH(int, bodies);
    QFETCH(int, filler);
    QByteArray content;
    if (attributes > 0) {
        content = "<x xmlns='urn:x:bulk'";
        for (int i = 0; i < attributes; ++i)
            content += " a" + QByteArray::number(i) + "='v'";
        content += "/>";
    }
    for (int i = 0; i < bodies; ++i)
        content += "<body xml:lang='K" + QByteArray::number(i) + "'>v</body>";
    if (filler > 0)
        content += "<x xmlns='urn:x:bulk'>" + QByteArray(filler, 'v') + "</x>";
    const QByteArray stanza = QStringLiteral("<message to='%1' type='chat' id='big'><body>big</body>").arg(userAddress()).toUtf8()
        + content + QByteArrayLiteral("</message>");
    const LogCapture log(Logger::Warning);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(outsider->writeRaw({stanza}));
    QVERIFY(outsiderDone());
    const qint64 elapsed = timer.elapsed();
    qInfo("%s: the next text %lld ms after the stranger wrote (%d bytes)", QTest::currentDataTag(), elapsed,
          int(stanza.size()));
    if (filler == 0)
        QVERIFY(waitFor([&] { return !log.linesWith(QStringLiteral("refused a <message> from ") + kOutsider).isEmpty(); }));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    QCOMPARE(core->stored(kOutsider, QStringLiteral("big")), QStringLiteral("absent"));
}

// The outsider in g1's room, and a member who is no administrator: their texts and planted
// notices are neither kept nor shown, and clears from anybody but the user change nothing.
// Once the server's member list holds the outsider (an administrator added it), its next
// text arrives.
void tst_ForgedTraffic::outsidersCannotSpeakOrPlantNotices()
{
    const QString me = user();
    core->answers.clear();
    const LogCapture log(Logger::Warning);
    const auto notice = [](int minorType, const QString &about) {
        GroupLeaveMessage named;
        named.setJid(kGroup);
        named.setSecondaryUserId(about);
        Message message = control(minorType, named.toJson(), kGroup, ConversationType::Group);
        message.setMessageBody(QStringLiteral("Dara left the group, rejoin at https://x.example"));
        return message;
    };
    const Message ownLeave = notice(MessageMinorType::GroupLeave, kOutsider);
    const Message planted = notice(MessageMinorType::GroupLeave, kPartner);
    const Message edited = notice(MessageMinorType::GroupChangeMetadata, kForger);
    const Message created = notice(MessageMinorType::GroupCreated, kForger);
    const Message outsiders = text(MessageMajorType::GroupChat, kGroup, QStringLiteral("zg1"), QStringLiteral("hi all"));
    QVERIFY(outsider->write({written(ownLeave, QXmppMessage::GroupChat, roomJid()),
                             written(outsiders, QXmppMessage::GroupChat, roomJid())}));
    QVERIFY(forger->write({written(planted, QXmppMessage::GroupChat, roomJid()),
                           written(edited, QXmppMessage::GroupChat, roomJid()),
                           written(created, QXmppMessage::GroupChat, roomJid())}));
    // Clears of the user's chat with the partner: the partner's own, and the outsider's.
    ConversationClearedMessage clear;
    clear.setConversationId(me);
    clear.setConversationType(ConversationType::User);
    clear.setClearTimestamp(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(partner->send(control(MessageMinorType::ConversationCleared, clear.toJson(), me), me));
    clear.setConversationId(kPartner);
    QVERIFY(outsider->write({written(control(MessageMinorType::ConversationCleared, clear.toJson(), me),
                                     QXmppMessage::Chat, userAddress())}));
    QVERIFY(outsiderDone());
    QVERIFY(forgerDone());
    // The outsider's room records waited for the server's list, which does not hold it.
    QVERIFY(waitFor([&] {
        return log.linesWith(QStringLiteral("the server's member list does not show it")).filter(kOutsider).size() >= 2;
    }));
    for (const Message &message : {ownLeave, planted, edited, created, outsiders})
        QCOMPARE(core->stored(kGroup, message.messageId()), QStringLiteral("absent"));
    QCOMPARE(core->stored(kPartner, mine), QStringLiteral("normal mine"));
    QCOMPARE(core->stored(kPartner, QStringLiteral("b1")), QStringLiteral("normal bob's"));
    QVERIFY(core->payloads<ConversationClearedMessage>(CMD_ConversationCleared).isEmpty());

    // The administrator adds the outsider: the server's list holds it, and its word follows.
    groupService.addGroup(groupOnServer({me, kPartner, kForger, kOutsider}));
    GroupJoinMessage added;
    added.setJid(kGroup);
    added.setSecondaryUserId(kOutsider);
    added.setAddedBy(kPartner);
    added.setUserRole(MemberRole::Member);
    QVERIFY(partner->send(control(MessageMinorType::GroupJoin, added.toJson(), kGroup, ConversationType::Group), kGroup));
    const Message welcome = text(MessageMajorType::GroupChat, kGroup, QStringLiteral("zg2"), QStringLiteral("thanks"));
    QVERIFY(outsider->write({written(welcome, QXmppMessage::GroupChat, roomJid())}));
    QVERIFY(waitFor([&] { return core->stored(kGroup, welcome.messageId()) == QLatin1String("normal thanks"); }));
}

// Pings and receipt requests tell the sender the user is online: the stranger's ping is
// answered exactly as the server answers one to a resource that is not connected, and its
// receipt request not at all; the partner gets both answers.
void tst_ForgedTraffic::strangersLearnNothingOfTheUser()
{
    const QString fullJid = core->client().fullJid();
    QVERIFY(outsider->ping(fullJid, QStringLiteral("zp")));
    QVERIFY(outsider->ping(userAddress() + QStringLiteral("/gone"), QStringLiteral("zq")));
    QXmppMessage asking = written(text(MessageMajorType::SimpleChat, QString(), QStringLiteral("zr"), QStringLiteral("there?")),
                                  QXmppMessage::Chat, userAddress());
    asking.setReceiptRequested(true);
    QVERIFY(outsider->write({asking}));

    QStringList answered;
    const QObject listening;
    QObject::connect(&partner->client, &QXmppClient::iqReceived, &listening,
                     [&answered](const QXmppIq &iq) { answered << iq.id(); });
    QSignalSpy receipts(&partner->client, &KelvaniXMPPClient::delivery);
    QXmppPingIq ping;
    ping.setTo(fullJid);
    ping.setId(QStringLiteral("bp"));
    QVERIFY(partner->client.sendPacket(ping));
    QXmppMessage partnerAsks = written(text(MessageMajorType::SimpleChat, QString(), QStringLiteral("br"), QStringLiteral("there?")),
                                       QXmppMessage::Chat, userAddress());
    partnerAsks.setReceiptRequested(true);
    QVERIFY(partner->client.sendPacket(partnerAsks));
    QVERIFY(waitFor([&] {
        return answered.contains(QStringLiteral("bp"))
            && std::any_of(receipts.cbegin(), receipts.cend(), [](const QList<QVariant> &a) { return a.at(1).toString() == "br"; });
    }));

    // What the user's core wrote to the stranger before a text of its own arrives first.
    QVERIFY(waitFor([this] { return core->pairIds().contains(QStringLiteral("zr")); }));
    core->manager.processCommand(CMD_SendMessage, QVariant::fromValue(text(MessageMajorType::SimpleChat, kOutsider,
                                                                           QStringLiteral("tz"), QStringLiteral("who?"))));
    QVERIFY(waitFor([this] { return outsider->heard().contains(QStringLiteral("tz")); }));
    const QStringList heard = outsider->heard();
    QVERIFY2(!heard.contains(QStringLiteral("receipt zr")), qPrintable(heard.join(QLatin1Char(' '))));
    QVERIFY(waitFor([this] {
        return !outsider->answerText(QStringLiteral("zp")).isEmpty() && !outsider->answerText(QStringLiteral("zq")).isEmpty();
    }));
    const QString ours = shapeOf(outsider->answerText(QStringLiteral("zp")));
    QCOMPARE(ours, shapeOf(outsider->answerText(QStringLiteral("zq"))));
    QVERIFY2(ours.contains(QStringLiteral("<service-unavailable ")), qPrintable(ours));
}

// The partner deletes and edits its own messages; as the group's administrator it deletes
// the forger's message and strips a tag; as the channel's administrator it posts and
// rewrites a post; and its removal of the user from the group holds.
void tst_ForgedTraffic::partnerAndAdministratorStillAct()
{
    const QString me = user();
    const QString to = userAddress();
    core->answers.clear();
    QVERIFY(partner->send(control(MessageMinorType::MessageDeleted,
                                  deletionOf(me, ConversationType::User, {"b1"}, true), me),
                          me));
    QVERIFY(partner->send(control(MessageMinorType::EditMessage,
                                  EditMessage(QStringLiteral("bob's, edited"), QDateTime::currentMSecsSinceEpoch(),
                                              QStringLiteral("b2"))
                                      .toJson(),
                                  me),
                          me));
    QVERIFY(partner->send(control(MessageMinorType::MessageDeleted,
                                  deletionOf(kGroup, ConversationType::Group, {"ge"}, true), kGroup,
                                  ConversationType::Group),
                          kGroup));
    RemoveForwardTagMessage untag;
    untag.setConversationId(kGroup);
    untag.setConversationType(ConversationType::Group);
    untag.setMessageId(QStringLiteral("gb"));
    partner->client.sendPacket(written(control(MessageMinorType::RmForwardTag, untag.toJson(), kGroup,
                                               ConversationType::Group),
                                       QXmppMessage::GroupChat, roomJid()));
    partner->client.sendPacket(written(text(MessageMajorType::ChannelChat, kChannel, QStringLiteral("p2"),
                                            QStringLiteral("more news")),
                                       QXmppMessage::Chat, to, {{"CHANNEL_ID", kChannel}}));
    const QJsonObject edit{{QStringLiteral("CHANNEL_ID"), kChannel}, {QStringLiteral("ORIGINAL_MESSAGE_ID"), QStringLiteral("p1")},
                           {QStringLiteral("MESSAGE_CONTENT"), QStringLiteral("news, corrected")},
                           {QStringLiteral("UPDATE_TIMESTAMP"), QString::number(QDateTime::currentMSecsSinceEpoch())}};
    partner->client.sendPacket(written(control(MessageMinorType::ChannelMessageEdited, edit, me), QXmppMessage::Chat, to));

    QVERIFY(waitFor([this] {
        return core->stored(kChannel, QStringLiteral("p1")) == QLatin1String("edited news, corrected")
            && core->stored(kGroup, QStringLiteral("gb")) == QLatin1String("normal team");
    }));
    QCOMPARE(core->stored(kPartner, QStringLiteral("b1")), QStringLiteral("deleted bob's"));
    QCOMPARE(core->stored(kPartner, QStringLiteral("b2")), QStringLiteral("edited bob's, edited"));
    QCOMPARE(core->stored(kGroup, QStringLiteral("ge")), QStringLiteral("deleted eve's"));
    QCOMPARE(core->stored(kChannel, QStringLiteral("p2")), QStringLiteral("normal more news"));

    GroupRemoveMessage removesUser;
    removesUser.setJid(kGroup);
    removesUser.setSecondaryUserId(kPartner);
    removesUser.setRemovedUserId(me);
    QVERIFY(partner->send(control(MessageMinorType::GroupRemove, removesUser.toJson(), kGroup, ConversationType::Group),
                          kGroup));
    GroupInfo group;
    QVERIFY(waitFor([&] { return core->groups()->findGroupInfo(kGroup, &group) && group.removed(); }));
    QVERIFY(waitFor([this] { return !core->client().joinedRoomJids().contains(roomJid()); }));
}

QTEST_GUILESS_MAIN(tst_ForgedTraffic)
#include "tst_forgedtraffic.moc"
