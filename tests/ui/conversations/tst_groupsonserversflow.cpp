#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "bubbles/ChatMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "model/control/GroupControlMessages.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "support/DesktopOnServers.h"
#include "support/SignedWebRequest.h"
#include "testserver/GroupsTestService.h"
#include "testserver/ServiceNotices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

namespace {

// The other account, which makes the group; the user of the program is picked into it.
const QString kCreator = QStringLiteral("sara");
const QString kCreatorPhone = QStringLiteral("989120000002");
const QString kCreatorToken = QStringLiteral("token-of-the-creator");
// A plain member of the groups, who may remove nobody.
const QString kThird = QStringLiteral("reza");
const QString kThirdPhone = QStringLiteral("989120000003");
const QString kThirdToken = QStringLiteral("token-of-the-third");
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kWindowSize(1280, 760);

enum class Joining { PickedAtCreation, AddedLater };
enum class Removal { ByTheAdministrator, AskedByAPlainMember, ForgedByAPlainMember };

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

QJsonObject member(const QString &username, const QString &role)
{
    return QJsonObject{{QStringLiteral("Username"), username}, {QStringLiteral("Role"), role}};
}

} // namespace

Q_DECLARE_METATYPE(Joining)
Q_DECLARE_METATYPE(Removal)

// The program signed in on prosody and the test web API as a group's member, beside the
// other account's own client, which makes the groups: the service tells the member of a new
// group, whose running program lists it with its texts; what the member forwards into a
// group leaves in the order chosen, each bubble marked sent once the room has it.
class tst_GroupsOnServersFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aNewMemberSeesTheGroupWhileRunning_data();
    void aNewMemberSeesTheGroupWhileRunning();
    void forwardedMessagesLeaveInOrderAndShowSent();
    void aRemovedMemberIsToldAtOnce_data();
    void aRemovedMemberIsToldAtOnce();

private:
    // A group the other account makes with the user in it (and `others`, as plain members),
    // once the user's program lists it, the other account's client in its room; its id, or
    // empty when a step failed.
    QString groupWithTheUser(const QString &name, const QStringList &others = {});
    // A request of the creator's client to the web API, signed with its token; its result
    // code, or -1 when none came.
    int creatorAsks(const QByteArray &path, const QJsonObject &body);
    // The same of another account's client.
    int asks(const QString &account, const QString &token, const QByteArray &path, const QJsonObject &body);

    DesktopOnServers m_servers;
    std::unique_ptr<GroupsTestService> m_groups;
    std::unique_ptr<ServiceNotices> m_notices;
    QNetworkAccessManager m_network;
};

void tst_GroupsOnServersFlow::initTestCase()
{
    WebApiTestService &service = m_servers.program.rig->service;
    service.addAccount(kCreatorPhone, kCreator, kCreatorToken, {});
    service.addAccount(kThirdPhone, kThird, kThirdToken, {});
    m_groups = std::make_unique<GroupsTestService>(&m_servers.program.rig->server, &service);
    QString error;
    QVERIFY2(m_servers.startServers({kCreator, kThird}, &error), qPrintable(error));
    // As the local stack wires them: the service's word reaches the member through the chat
    // server.
    m_notices = std::make_unique<ServiceNotices>(m_servers.rig.serviceNoticesPath(), m_servers.rig.host(),
                                                 m_servers.rig.roomHost());
    m_groups->setInvited([this](const QString &jid, const QString &username, const QString &role) {
        QVERIFY(m_notices->invite(jid, username, role));
    });
    m_groups->setRemoved([this](const QString &jid, const QString &member, const QString &remover) {
        QVERIFY(m_notices->removal(jid, member, remover));
    });
    QVERIFY2(m_servers.startProgram(kWindowSize, &error), qPrintable(error));
}

int tst_GroupsOnServersFlow::creatorAsks(const QByteArray &path, const QJsonObject &body)
{
    return asks(kCreator, kCreatorToken, path, body);
}

int tst_GroupsOnServersFlow::asks(const QString &account, const QString &token, const QByteArray &path,
                                  const QJsonObject &body)
{
    const SignedWebRequest signer(&m_network, m_servers.program.rig->server.baseUrl(), account, token);
    return signer.resultCode(path, body, kWaitMs);
}

void tst_GroupsOnServersFlow::aNewMemberSeesTheGroupWhileRunning_data()
{
    QTest::addColumn<Joining>("joining");
    QTest::newRow("picked at the creation") << Joining::PickedAtCreation;
    QTest::newRow("added to a group made before") << Joining::AddedLater;
}

// The creator's client asks the service for the group (the member picked, or added by a
// second request) and writes its first text into the room before the member's client is
// in it: the member's running program lists the group, its row shows that text, and the
// chat opened from it shows the text too.
void tst_GroupsOnServersFlow::aNewMemberSeesTheGroupWhileRunning()
{
    QFETCH(Joining, joining);
    const QString user = m_servers.user();
    const QString jid = QStringLiteral("pri_%1_%2").arg(kCreator).arg(QDateTime::currentMSecsSinceEpoch());
    QJsonArray members{member(kCreator, QStringLiteral("ADMIN"))};
    if (joining == Joining::PickedAtCreation)
        members.append(member(user, QStringLiteral("MEMBER")));
    const QJsonObject create{{QStringLiteral("GroupJID"), jid},
                             {QStringLiteral("GroupName"), QStringLiteral("Trip %1").arg(QTest::currentDataTag())},
                             {QStringLiteral("Description"), QString()},
                             {QStringLiteral("GroupAvatarURL"), QString()},
                             {QStringLiteral("GroupAvatarThumbnailURL"), QString()},
                             {QStringLiteral("Members"), members}};
    QCOMPARE(creatorAsks("GAPI/privatechat/create/", create), 200);
    if (joining == Joining::AddedLater) {
        const QJsonObject add{{QStringLiteral("GroupJID"), jid},
                              {QStringLiteral("Members"), QJsonArray{member(user, QStringLiteral("MEMBER"))}}};
        QCOMPARE(creatorAsks("GAPI/privatechat/addmember/", add), 200);
    }
    ChatPeer *creator = m_servers.peer(kCreator);
    creator->client.setRoom(jid);
    QVERIFY(waitFor([&] { return creator->client.joinedRoomJids().contains(jid + QLatin1Char('@') + m_servers.rig.roomHost()); }));
    Message first(MessageMajorType::GroupChat, jid, kCreator, QStringLiteral("first words in %1").arg(jid));
    first.generateMessageId();
    first.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    QVERIFY(creator->send(first, jid));

    QVERIFY(waitFor([&] {
        ChatWidget *entry = m_servers.tab()->chatWidget(jid);
        return entry && entry->lastMessageText() == first.messageBody();
    }));
    QTest::mouseClick(m_servers.tab()->chatWidget(jid), Qt::LeftButton);
    QVERIFY(waitFor([&] { return m_servers.shownChat(jid) != nullptr; }));
    QVERIFY(waitFor([&] { return m_servers.shownChat(jid)->history()->isMessageShown(first.messageId()); }));
}

QString tst_GroupsOnServersFlow::groupWithTheUser(const QString &name, const QStringList &others)
{
    const QString jid = QStringLiteral("pri_%1_%2").arg(kCreator).arg(QDateTime::currentMSecsSinceEpoch());
    QJsonArray members{member(kCreator, QStringLiteral("ADMIN")), member(m_servers.user(), QStringLiteral("MEMBER"))};
    for (const QString &other : others)
        members.append(member(other, QStringLiteral("MEMBER")));
    const QJsonObject create{{QStringLiteral("GroupJID"), jid},
                             {QStringLiteral("GroupName"), name},
                             {QStringLiteral("Description"), QString()},
                             {QStringLiteral("GroupAvatarURL"), QString()},
                             {QStringLiteral("GroupAvatarThumbnailURL"), QString()},
                             {QStringLiteral("Members"), members}};
    if (creatorAsks("GAPI/privatechat/create/", create) != 200)
        return QString();
    ChatPeer *creator = m_servers.peer(kCreator);
    creator->client.setRoom(jid);
    const QString room = jid + QLatin1Char('@') + m_servers.rig.roomHost();
    if (!waitFor([&] { return creator->client.joinedRoomJids().contains(room); })
        || !waitFor([&] { return m_servers.tab()->chatWidget(jid) != nullptr; }))
        return QString();
    return jid;
}

// Five messages of the one-to-one chat (a sticker first, then four texts) forwarded into
// the group with a comment: the room gets the comment, then the five in the order they were
// chosen, and every bubble of the user's group chat shows them sent, not only the comment's.
void tst_GroupsOnServersFlow::forwardedMessagesLeaveInOrderAndShowSent()
{
    const QString jid = groupWithTheUser(QStringLiteral("Forwards"));
    QVERIFY(!jid.isEmpty());
    ChatPeer *creator = m_servers.peer(kCreator);
    // What the other account wrote to the user, in the order the user picks it.
    QList<Message> chosen;
    MessageStickerInfo sticker;
    sticker.setStickerPackageId(QStringLiteral("7"));
    sticker.setStickerId(QStringLiteral("70"));
    sticker.setStickerVersion(QStringLiteral("1"));
    Message stickerMessage;
    stickerMessage.setContent(m_servers.user(), MessageMajorType::SimpleChat, sticker);
    stickerMessage.setUserId(kCreator);
    chosen << stickerMessage;
    for (int i = 1; i <= 4; ++i)
        chosen << Message(MessageMajorType::SimpleChat, kCreator, m_servers.user(), QStringLiteral("forwarded %1").arg(i));
    for (Message &message : chosen) {
        message.generateMessageId();
        message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
        QVERIFY(creator->send(message, m_servers.user()));
    }
    QVERIFY(waitFor([&] {
        ChatWidget *entry = m_servers.tab()->chatWidget(kCreator);
        return entry && entry->lastMessageText() == chosen.constLast().messageBody();
    }));

    m_servers.tab()->selectChat(jid);
    QVERIFY(waitFor([&] { return m_servers.shownChat(jid) != nullptr; }));
    ChatWindow *group = m_servers.shownChat(jid);
    const int arrivedBefore = creator->arrived.size();
    group->setForwardMessages(chosen);
    QTest::keyClicks(group->composer()->input(), QStringLiteral("see these"));
    QTest::keyClick(group->composer()->input(), Qt::Key_Return);

    // The room's copies, as the other member's client gets them.
    QStringList expected{QStringLiteral("see these")};
    for (const Message &message : chosen)
        expected << (message.minorType() == MessageMinorType::Sticker ? QStringLiteral("sticker") : message.messageBody());
    QStringList inRoom;
    QStringList ids;
    QStringList answered;
    QVERIFY(waitFor([&] {
        inRoom.clear();
        ids.clear();
        for (const Message &message : creator->arrived.mid(arrivedBefore)) {
            if (message.from() != jid || message.userId() != m_servers.user())
                continue;
            inRoom << (message.minorType() == MessageMinorType::Sticker ? QStringLiteral("sticker") : message.messageBody());
            ids << message.messageId();
            // The other member answers each text as it comes, as the stack's peer does.
            if (message.minorType() == MessageMinorType::Text && !answered.contains(message.messageId())) {
                answered << message.messageId();
                Message echo(MessageMajorType::GroupChat, jid, kCreator, message.messageBody());
                echo.generateMessageId();
                echo.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
                creator->send(echo, jid);
            }
        }
        return inRoom.size() >= expected.size();
    }));
    QCOMPARE(inRoom, expected);
    for (const QString &id : qAsConst(ids)) {
        QVERIFY2(waitFor([&] {
            ChatMessageWidget *bubble = group->history()->messageWidget(id);
            return bubble && bubble->getMessage().state() == MessageState::Seen;
        }), qPrintable(id));
    }
}

void tst_GroupsOnServersFlow::aRemovedMemberIsToldAtOnce_data()
{
    QTest::addColumn<Removal>("removal");
    QTest::newRow("by the administrator") << Removal::ByTheAdministrator;
    QTest::newRow("asked of the service by a plain member") << Removal::AskedByAPlainMember;
    QTest::newRow("forged by a plain member") << Removal::ForgedByAPlainMember;
}

// The user's program is open on the group when a member of it asks for the user's removal:
// the administrator through the service, which says so in the room in the administrator's
// name, and the user's open chat shows the notice at once and the removed group's button in
// place of the composer. A plain member's removal notice in the room, its body claiming the
// administrator, is refused, as the service refuses a plain member's request to remove: the
// group stays as it was, its next text shown behind it.
void tst_GroupsOnServersFlow::aRemovedMemberIsToldAtOnce()
{
    QFETCH(Removal, removal);
    const QString jid = groupWithTheUser(QStringLiteral("Removal %1").arg(QTest::currentDataTag()), {kThird});
    QVERIFY(!jid.isEmpty());
    ChatPeer *third = m_servers.peer(kThird);
    third->client.setRoom(jid);
    QVERIFY(waitFor([&] { return third->client.joinedRoomJids().contains(jid + QLatin1Char('@') + m_servers.rig.roomHost()); }));
    m_servers.tab()->selectChat(jid);
    QVERIFY(waitFor([&] { return m_servers.shownChat(jid) != nullptr; }));
    ChatWindow *group = m_servers.shownChat(jid);
    QVERIFY(waitFor([&] { return group->composer()->isVisible(); }));
    const int shownBefore = group->history()->shownMessageCount();

    const QJsonObject remove{{QStringLiteral("GroupJID"), jid}, {QStringLiteral("MemberUsername"), m_servers.user()}};
    if (removal == Removal::ByTheAdministrator) {
        QCOMPARE(creatorAsks("GAPI/privatechat/removemember/", remove), 200);
        QVERIFY(waitFor([&] { return !group->composer()->isVisible(); }));
        QVERIFY(waitFor([&] { return group->history()->shownMessageCount() == shownBefore + 1; }));
        return;
    }
    if (removal == Removal::AskedByAPlainMember) {
        QCOMPARE(asks(kThird, kThirdToken, "GAPI/privatechat/removemember/", remove), int(GroupsTestService::kNotAllowed));
        QVERIFY(m_groups->memberNames(jid).contains(m_servers.user()));
        return;
    }
    GroupRemoveMessage record;
    record.setJid(jid);
    record.setSecondaryUserId(kCreator);
    record.setRemovedUserId(m_servers.user());
    Message forged;
    forged.setContent(record);
    forged.setUserId(kCreator);
    forged.generateMessageId();
    forged.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    QVERIFY(third->send(forged, jid));
    // The administrator's next text comes behind it in the room.
    Message next(MessageMajorType::GroupChat, jid, kCreator, QStringLiteral("still here"));
    next.generateMessageId();
    next.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    QVERIFY(m_servers.peer(kCreator)->send(next, jid));
    QVERIFY(waitFor([&] { return group->history()->isMessageShown(next.messageId()); }));
    QVERIFY(!group->history()->isMessageShown(forged.messageId()));
    QVERIFY(group->composer()->isVisible());
}

QTEST_MAIN(tst_GroupsOnServersFlow)
#include "tst_groupsonserversflow.moc"
