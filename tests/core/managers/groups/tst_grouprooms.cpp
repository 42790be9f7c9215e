#include "managers/Manager.h"
#include "managers/groups/GroupManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/GroupInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"
#include "runtime/JsonText.h"
#include "support/CoreOnServers.h"
#include "support/StoreSeeds.h"
#include "localstack/ProsodyRig.h"
#include "support/WebApiServerRig.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("rooms-user-pw");
const QString kPeer = QStringLiteral("ann");
const QString kPeerPassword = QStringLiteral("rooms-ann-pw");
const QString kGroup = QStringLiteral("pri_team");

bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, CoreOnServers::WaitMs);
}

struct Core : CoreOnServers {
    GroupManager *groups() const { return manager.findChild<GroupManager *>(); }
    QStringList joinedRooms() { return manager.xmppManager()->chatClient().joinedRoomJids(); }
};

// Another member of the group, in its room.
struct Member : ChatPeer {
    bool send(const Message &message) { return ChatPeer::send(message, kGroup); }
    bool heard(const QString &body) const
    {
        return std::any_of(arrived.cbegin(), arrived.cend(),
                           [&](const Message &m) { return m.messageBody() == body && m.from() == kGroup; });
    }
};

} // namespace

// The user's core and another member in one group room of the private chat server, the
// group known from an earlier run's store.
class tst_GroupRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedGroupsRoomIsJoinedAtStart();
    void groupMessageReachesTheOtherMember();
    void forgedLeaveFromAnotherMemberDeletesNothing();
    void usersOwnLeaveRemovesTheGroup();

private:
    QString user() const { return web.service.issuedUsername(); }
    QString roomJid() const { return kGroup + QLatin1Char('@') + rig.roomHost(); }

    ProsodyRig rig;
    WebApiServerRig web;
    std::unique_ptr<Member> member;
    std::unique_ptr<Core> core;
};

void tst_GroupRooms::initTestCase()
{
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));

    // The group as an earlier run stored it.
    GroupInfo team;
    team.setGroupJID(kGroup);
    team.setGroupName(QStringLiteral("Team"));
    team.setMyRole(MemberRole::Member);
    DataBase store;
    store.setDBName(QStringLiteral("groupsDatabase"), true);
    QVERIFY(store.putString(QStringLiteral("PrivateGroups"), kGroup));
    QVERIFY(store.putString(kGroup, jsonValueToCompactString(team.toDBJson())));
    // Its member list: a record of the room is believed only from a member.
    QVERIFY(store.putString(QStringLiteral("MEMBERS_") + kGroup,
                            StoreSeeds::groupMembersText({{kPeer, MemberRole::Member}, {user(), MemberRole::Member}})));
    store.close();

    core = std::make_unique<Core>();
    QVERIFY(core->start());
    member = std::make_unique<Member>();
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    QVERIFY(member->signIn(info));
    member->client.setRoom(kGroup);
    QVERIFY(waitFor([this] { return member->client.joinedRoomJids().contains(roomJid()); }));
}

// The groups of the store are in their rooms once the core has started.
void tst_GroupRooms::storedGroupsRoomIsJoinedAtStart()
{
    QVERIFY(waitFor([this] { return core->joinedRooms().contains(roomJid()); }));
    QVERIFY(core->groups()->containsGroup(kGroup));
}

// The user's group message reaches the other member through the room, and is stored.
void tst_GroupRooms::groupMessageReachesTheOtherMember()
{
    QVERIFY(waitFor([this] { return core->joinedRooms().contains(roomJid()); }));
    core->answers.clear();
    core->manager.processCommand(CMD_SendMessage, QVariant::fromValue(Message(MessageMajorType::GroupChat, QString(),
                                                                                kGroup, QStringLiteral("hello team"))));
    QCOMPARE(core->pairIds().size(), 1);
    QVERIFY(waitFor([this] { return member->heard(QStringLiteral("hello team")); }));
    const Message arrived = member->arrived.last();
    QCOMPARE(arrived.userId(), user());
    QCOMPARE(arrived.messageId(), core->pairIds().first());
}

// Another member's leave notice that names the user arrives and is shown as what it is,
// but neither removes the group nor takes the user out of its room.
void tst_GroupRooms::forgedLeaveFromAnotherMemberDeletesNothing()
{
    QVERIFY(waitFor([this] { return core->joinedRooms().contains(roomJid()); }));
    core->answers.clear();
    Message forged;
    forged.setMajorType(MessageMajorType::ControlMessage);
    forged.setMinorType(MessageMinorType::GroupLeave);
    forged.setControlMessageConversationType(ConversationType::Group);
    forged.setJsonObject({{QStringLiteral("JID"), kGroup}, {QStringLiteral("SECONDARY_USER_ID"), user()}});
    QVERIFY(member->send(forged));
    // The room is still the user's: a message of the member still arrives, after the
    // forged leave, which is neither kept nor shown.
    Message text(MessageMajorType::GroupChat, QString(), kGroup, QStringLiteral("still here?"));
    QVERIFY(member->send(text));
    QVERIFY(waitFor([this] { return !core->pairIds().isEmpty(); }));
    QCOMPARE(core->pairIds().size(), 1);
    QVERIFY(core->groups()->containsGroup(kGroup));
    QVERIFY(core->groups()->readPrivateGroups().contains(kGroup));
    QVERIFY(core->joinedRooms().contains(roomJid()));
}

// The user leaves: the server confirms, the user's own leave notice goes to the room, and
// when it comes back the group, its records and its room go.
void tst_GroupRooms::usersOwnLeaveRemovesTheGroup()
{
    QVERIFY(waitFor([this] { return core->joinedRooms().contains(roomJid()); }));
    member->arrived.clear();
    core->manager.processCommand(CMD_GroupLeave, kGroup);
    QVERIFY(waitFor([this] { return !core->groups()->containsGroup(kGroup); }));
    QVERIFY(!core->groups()->readPrivateGroups().contains(kGroup));
    QVERIFY(waitFor([this] { return !member->arrivedOfMinorType(MessageMinorType::GroupLeave).isEmpty(); }));
    QVERIFY(waitFor([this] { return !core->joinedRooms().contains(roomJid()); }));
}

QTEST_GUILESS_MAIN(tst_GroupRooms)
#include "tst_grouprooms.moc"
