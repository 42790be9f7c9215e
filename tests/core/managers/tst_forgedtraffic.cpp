#include "managers/Manager.h"
#include "managers/channels/ChannelManager.h"
#include "managers/chats/ChatManager.h"
#include "managers/groups/GroupManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "localstack/ProsodyRig.h"
#include "support/CoreOnServers.h"
#include "support/LogCapture.h"
#include "support/StoreSeeds.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChannelTestService.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/MUCExtention.h"
#include "xmpp/ServerInfo.h"

#include <QThread>
#include <QXmppElement.h>
#include <QXmppMucManager.h>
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
            return m_peer->send(text(MessageMajorType::SimpleChat, QString(), QString(), QStringLiteral("taken")),
                                kForger);
        });
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    ChatPeer *m_peer = nullptr;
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
    void partnerAndAdministratorStillAct();

private:
    QString user() const { return web.service.issuedUsername(); }
    QString userAddress() const { return user() + QLatin1Char('@') + rig.host(); }
    QString roomJid() const { return kGroup + QLatin1Char('@') + rig.roomHost(); }
    ServerInfo record(const QString &account, const QString &password, const QString &host = QString()) const;
    // Waits for the forger's next text to the user, which the server delivers after
    // everything the forger wrote before it.
    bool forgerDone();

    ProsodyRig rig;
    WebApiServerRig web;
    ChannelTestService channelService{&web.server, &web.service};
    std::unique_ptr<Core> core;
    std::unique_ptr<Member> partner;
    std::unique_ptr<ChatPeer> botAccount;
    std::unique_ptr<Forger> forger;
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
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPartner, kPartnerPassword, &error), qPrintable(error));
    QVERIFY(rig.addAccount(kForger, kForgerPassword));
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
