#include "managers/Manager.h"
#include "managers/bots/BotManager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "managers/conversations/ConversationManager.h"
#include "managers/messaging/MessagingKeys.h"
#include "managers/messaging/XMPPManager.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/MessageBreaker.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/MessageStateChange.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/ServerTime.h"
#include "support/CoreOnServers.h"
#include "localstack/ProsodyRig.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kPassword = QStringLiteral("traffic-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("traffic-bob-pw");
const QString kBot = QStringLiteral("trafficbot");
const QString kBotPassword = QStringLiteral("traffic-bot-pw");
const int kWaitMs = 20000;

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// The user's core, with the steps these tests repeat.
struct Core : CoreOnServers {
    ChatManager *chats() const { return manager.findChild<ChatManager *>(); }
    // Writes a text to the partner; its id once the server has it, empty when it never did.
    QString sendText(const QString &body)
    {
        answers.clear();
        manager.processCommand(CMD_SendMessage,
                               QVariant::fromValue(Message(MessageMajorType::SimpleChat, QString(), kPeer, body)));
        const QString id = pairIds().value(0);
        return waitFor([&] { return states().contains(id + QStringLiteral(":2")); }) ? id : QString();
    }
    // "id:state" for every state change the interface heard.
    QStringList states() const
    {
        QStringList heard;
        for (const MessageStateChange &change : payloads<MessageStateChange>(CMD_MessageStateChanged))
            heard << change.messageId() + QLatin1Char(':') + QString::number(change.state());
        return heard;
    }
};

// The partner: a messaging client of its own account.
using Peer = ChatPeer;

Message text(const QString &id, const QString &body)
{
    Message message(MessageMajorType::SimpleChat, kPeer, QString(), body);
    message.setMessageId(id);
    message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    return message;
}

// The deletion of one message of a one-to-one chat, as its author names the chat.
MessageDeletedMessage deletionOf(const QString &conversationId, const QString &messageId)
{
    MessageDeletedMessage deleted;
    deleted.setConversationId(conversationId);
    deleted.setConversationType(ConversationType::User);
    deleted.addMessageId(messageId);
    return deleted;
}

Message controlTo(int minorType, const QJsonObject &record)
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setJsonObject(record);
    message.generateMessageId();
    return message;
}

} // namespace

// Two accounts on the private chat server: the user's whole core against the partner's
// messaging client, with the test server as web API and chat archive.
class tst_MessageTraffic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longTextIsSplitSentInOrderAndSeen();
    void receivedMessageIsStoredAndAnsweredSeen();
    void replyStampedBeforeTheTextItFollows_data();
    void replyStampedBeforeTheTextItFollows();
    void partnersTextsKeepTheOrderTheyWereWrittenIn_data();
    void partnersTextsKeepTheOrderTheyWereWrittenIn();
    void partnersDeletionAndEditApply();
    void noticePosingAsTheUsersOwnIsRefused();
    void ownEditAndDeletionReachThePartner();
    void archivePageIsStoredAndAnswersThePageRequest();
    void messagesWrittenWhileOfflineArriveOnce();
    void textsTypedAtAnyMomentOfAStartLeave_data();
    void textsTypedAtAnyMomentOfAStartLeave();
    void messageStoredForSendingButNeverListedLeavesAndIsShown();
    void botMessageStoredForSendingButNeverListedIsShownOnceSent();

private:
    QString user() const { return web.service.issuedUsername(); }
    ServerInfo peerRecord() const;

    ProsodyRig rig;
    WebApiServerRig web;
    ChatArchiveTestService archive{&web.server, &web.service};
    // Made once the chat server's certificate is pinned.
    std::unique_ptr<Peer> peer;
    std::unique_ptr<Core> core;
};

void tst_MessageTraffic::initTestCase()
{
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));

    core = std::make_unique<Core>();
    QVERIFY2(rig.addAccount(kBot, kBotPassword, rig.botHost()), qPrintable(rig.errorString()));
    QVERIFY(core->start());
    peer = std::make_unique<Peer>();
    QVERIFY(peer->signIn(peerRecord()));
}

ServerInfo tst_MessageTraffic::peerRecord() const
{
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    return info;
}

// A text longer than one message is split, each part stored and shown on its own and sent
// in order; each part becomes sent when the server has it, and the partner's one seen
// notice for the newest part makes them all seen.
void tst_MessageTraffic::longTextIsSplitSentInOrderAndSeen()
{
    QString body;
    while (body.size() < 2 * MessageBreaker::MaxBodyLength + 100)
        body += QStringLiteral("word%1 ").arg(body.size());
    Message message(MessageMajorType::SimpleChat, QString(), kPeer, body);
    core->answers.clear();
    peer->arrived.clear();
    core->manager.processCommand(CMD_SendMessage, QVariant::fromValue(message));

    const QStringList parts = core->pairIds();
    QCOMPARE(parts.size(), 3);
    QVERIFY(waitFor([&] { return peer->arrived.size() == 3 && core->states().size() >= 6; }));
    QString received;
    QStringList arrivedIds;
    for (const Message &m : peer->arrived) {
        arrivedIds << m.messageId();
        received += m.messageBody();
    }
    QCOMPARE(arrivedIds, parts);
    QCOMPARE(received, body);
    // The chat and the central manager both report each acknowledgement.
    QCOMPARE(core->states(), (QStringList{parts[0] + ":2", parts[0] + ":2", parts[1] + ":2", parts[1] + ":2",
                                           parts[2] + ":2", parts[2] + ":2"}));

    core->answers.clear();
    SeenMessage seen;
    seen.set(user(), parts.last(), {});
    Message notice;
    notice.setContent(seen);
    QVERIFY(peer->send(notice, user()));
    QVERIFY(waitFor([&] { return core->states().size() >= 3; }));
    QCOMPARE(core->states(), (QStringList{parts[2] + ":3", parts[1] + ":3", parts[0] + ":3"}));
    Message newest;
    QVERIFY(core->chats()->lastMessage(kPeer, newest));
    QCOMPARE(newest.messageId(), parts.last());
    QCOMPARE(newest.state(), int(MessageState::Seen));
}

// The partner's message is stored, shown and counted unread in the conversation list;
// reading the chat clears the count and tells the partner which message was seen.
void tst_MessageTraffic::receivedMessageIsStoredAndAnsweredSeen()
{
    core->answers.clear();
    peer->arrived.clear();
    QVERIFY(peer->send(text(QStringLiteral("r1"), QStringLiteral("hello there")), user()));
    QVERIFY(waitFor([&] { return core->pairIds().contains(QStringLiteral("r1")); }));
    const Message shown = core->payloads<MessagePair>(CMD_MessagePairAdded).last().message();
    QCOMPARE(shown.userId(), kPeer);
    QCOMPARE(shown.from(), kPeer);
    QCOMPARE(shown.messageBody(), QStringLiteral("hello there"));
    const auto row = [this] { return core->manager.findChild<ConversationManager *>()->conversations().value(kPeer); };
    QCOMPARE(row().lastMessage().messageId(), QStringLiteral("r1"));
    QCOMPARE(row().unreadCount(), 1);

    core->manager.processCommand(CMD_SendSeen, kPeer);
    QCOMPARE(row().unreadCount(), 0);
    QVERIFY(waitFor([&] { return !peer->arrivedOfMinorType(MessageMinorType::Seen).isEmpty(); }));
    const SeenMessage seen(peer->arrivedOfMinorType(MessageMinorType::Seen).first());
    QCOMPARE(seen.secondaryMessageId(), QStringLiteral("r1"));
    QCOMPARE(seen.messageIds(), QStringList{"r1"});
    Message stored;
    QVERIFY(core->chats()->lastMessage(kPeer, stored));
    QCOMPARE(stored.state(), int(MessageState::Seen));
}

// Each device stamps its messages with its own clock set from the server's, and two
// devices' clocks can differ by a good part of a second: a partner's instant reply may carry
// a time a little before the user's text it answers. Arriving after that text, it is the
// chat's newest all the same: stored, shown and listed after it, counted unread, and seen
// when the user reads the chat. A message much older than the chat's newest (one the server
// held while the user was offline) keeps its own time and place.
void tst_MessageTraffic::replyStampedBeforeTheTextItFollows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("stampedBeforeMs");
    QTest::addColumn<bool>("follows");
    QTest::newRow("a millisecond before") << QStringLiteral("skew1") << qint64(1) << true;
    QTest::newRow("most of a second before") << QStringLiteral("skew2") << qint64(900) << true;
    QTest::newRow("ten minutes before: its own place") << QStringLiteral("late1") << qint64(600000) << false;
}

void tst_MessageTraffic::replyStampedBeforeTheTextItFollows()
{
    QFETCH(QString, id);
    QFETCH(qint64, stampedBeforeMs);
    QFETCH(bool, follows);
    const QString own = core->sendText(QStringLiteral("are you there? ") + id);
    QVERIFY(!own.isEmpty());
    Message ownStored;
    QVERIFY(core->chats()->lastMessage(kPeer, ownStored));
    QCOMPARE(ownStored.messageId(), own);

    core->answers.clear();
    peer->arrived.clear();
    // Written as the partner's device stamped it (its client would stamp it with this
    // process's clock).
    Message reply = text(id, QStringLiteral("here"));
    reply.setFrom(user());
    reply.setSendTimeInGmt(ownStored.sendTimeInGmt() - stampedBeforeMs);
    QVERIFY(peer->client.sendPacket(KelvaniXMPPMessage(reply, QString())));
    QVERIFY(waitFor([&] { return core->pairIds().contains(id); }));
    const Message shown = core->payloads<MessagePair>(CMD_MessagePairAdded).last().message();
    Message newest;
    QVERIFY(core->chats()->lastMessage(kPeer, newest));
    const Conversation row = core->manager.findChild<ConversationManager *>()->conversations().value(kPeer);
    if (!follows) {
        QCOMPARE(shown.sendTimeInGmt(), reply.sendTimeInGmt());
        QCOMPARE(newest.messageId(), own);
        QCOMPARE(row.lastMessage().messageId(), own);
        return;
    }
    QVERIFY2(shown.sendTimeInGmt() >= ownStored.sendTimeInGmt(),
             qPrintable(QString::number(shown.sendTimeInGmt() - ownStored.sendTimeInGmt())));
    QCOMPARE(newest.messageId(), id);
    QCOMPARE(newest.sendTimeInGmt(), shown.sendTimeInGmt());
    QCOMPARE(row.lastMessage().messageId(), id);
    QCOMPARE(row.unreadCount(), 1);

    core->manager.processCommand(CMD_SendSeen, kPeer);
    QVERIFY(waitFor([&] { return !peer->arrivedOfMinorType(MessageMinorType::Seen).isEmpty(); }));
    QCOMPARE(SeenMessage(peer->arrivedOfMinorType(MessageMinorType::Seen).first()).secondaryMessageId(), id);
    QVERIFY(core->chats()->lastMessage(kPeer, newest));
    QCOMPARE(newest.state(), int(MessageState::Seen));
}

// The server hands on one sender's texts in the order they were written: the partner's
// second text follows its first in the user's chat although its stamp is a little below the
// first one's time, since the first took the time of the user's text it answered, or the
// partner's clock moved back by a new measurement in between (by no more than two devices'
// clocks may differ). The user's own text written between them stays where it was shown, the
// chat's newest. A stamp after the first, or far below it (a clock put back a minute), is the
// text's place, as it would be coming from the archive.
void tst_MessageTraffic::partnersTextsKeepTheOrderTheyWereWrittenIn_data()
{
    QTest::addColumn<QString>("first");
    // The partner's stamps, from the time of the user's text before them.
    QTest::addColumn<qint64>("firstStampMs");
    QTest::addColumn<qint64>("secondStampMs");
    QTest::addColumn<bool>("follows");
    QTest::newRow("after a reply that took the user's text's time") << QStringLiteral("order1") << qint64(-900)
                                                                    << qint64(-800) << true;
    QTest::newRow("the partner's clock moved back by its measurement") << QStringLiteral("order2") << qint64(1)
                                                                       << qint64(-400) << true;
    QTest::newRow("stamped after the first: its own time") << QStringLiteral("order3") << qint64(1) << qint64(100)
                                                           << false;
    QTest::newRow("the partner's clock put back a minute: its own time") << QStringLiteral("order4") << qint64(1)
                                                                         << qint64(-60000) << false;
}

void tst_MessageTraffic::partnersTextsKeepTheOrderTheyWereWrittenIn()
{
    QFETCH(QString, first);
    QFETCH(qint64, firstStampMs);
    QFETCH(qint64, secondStampMs);
    QFETCH(bool, follows);
    const QString second = first + QStringLiteral("b");
    const QString own = core->sendText(QStringLiteral("what time is it? ") + first);
    QVERIFY(!own.isEmpty());
    Message ownStored;
    QVERIFY(core->chats()->lastMessage(kPeer, ownStored));
    const qint64 ownTime = ownStored.sendTimeInGmt();
    // Written as the partner's device stamped them.
    const auto arrive = [&](const QString &id, qint64 stamp) {
        Message reply = text(id, QStringLiteral("a text of the partner"));
        reply.setFrom(user());
        reply.setSendTimeInGmt(stamp);
        return peer->client.sendPacket(KelvaniXMPPMessage(reply, QString()))
            && waitFor([&] { return core->pairIds().contains(id); });
    };
    QVERIFY(arrive(first, ownTime + firstStampMs));
    // The user's next text more than a second after every stamp of the partner's: the
    // second text is no instant reply to it.
    QVERIFY(waitFor([&] { return ServerTime::currentMSecsSinceEpoch() > ownTime + 1200; }));
    const QString next = core->sendText(QStringLiteral("are you still there? ") + first);
    QVERIFY(!next.isEmpty());
    core->answers.clear();
    QVERIFY(arrive(second, ownTime + secondStampMs));
    const Message shown = core->payloads<MessagePair>(CMD_MessagePairAdded).last().message();

    Chat *chat = core->chats()->chat(kPeer);
    QVERIFY(chat);
    const QList<Message> newestFirst = chat->newestMessages(0, chat->messageCount());
    QStringList order;
    QHash<QString, qint64> times;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        order << it->messageId();
        times.insert(it->messageId(), it->sendTimeInGmt());
    }
    const int at = order.indexOf(second);
    const QString around = order.mid(qMax(0, at - 3), 6).join(QLatin1Char(' '));
    QCOMPARE(order.last(), next);
    QCOMPARE(shown.sendTimeInGmt(), times.value(second));
    if (follows) {
        QVERIFY2(at == order.indexOf(first) + 1, qPrintable(around));
        QCOMPARE(times.value(second), times.value(first));
        return;
    }
    QCOMPARE(times.value(second), ownTime + secondStampMs);
    QVERIFY2((at > order.indexOf(first)) == (secondStampMs > firstStampMs), qPrintable(around));
}

// The partner edits one of its messages and deletes another: both arrive and apply, and
// the deleted message stays stored, marked deleted.
void tst_MessageTraffic::partnersDeletionAndEditApply()
{
    QVERIFY(peer->send(text(QStringLiteral("e1"), QStringLiteral("first text")), user()));
    QVERIFY(peer->send(text(QStringLiteral("d1"), QStringLiteral("to be deleted")), user()));
    QVERIFY(waitFor([&] { return core->pairIds().contains(QStringLiteral("d1")); }));
    core->answers.clear();

    QVERIFY(peer->send(controlTo(MessageMinorType::EditMessage,
                               EditMessage(QStringLiteral("second text"), 5000, QStringLiteral("e1")).toJson()),
                     user()));
    QVERIFY(peer->send(controlTo(MessageMinorType::MessageDeleted, deletionOf(user(), QStringLiteral("d1")).toJson()),
                       user()));
    QVERIFY(waitFor([&] { return !core->payloads<Message>(CMD_DeleteMessage).isEmpty(); }));

    const QList<Message> edits = core->payloads<Message>(CMD_EditMessage);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first().messageId(), QStringLiteral("e1"));
    QCOMPARE(edits.first().messageBody(), QStringLiteral("second text"));
    QCOMPARE(MessageDeletedMessage(core->payloads<Message>(CMD_DeleteMessage).first()).messageIds(),
             QSet<QString>{"d1"});
    QCOMPARE(MessageDeletedMessage(core->payloads<Message>(CMD_DeleteMessage).first()).conversationId(), kPeer);
    Message reply;
    DraftMessage draft;
    draft.setConversationId(kPeer);
    draft.setDraftReplyMessageId(QStringLiteral("d1"));
    QVERIFY(core->chats()->draftReplyMessage(draft, &reply));
    QCOMPARE(reply.condition(), int(MessageCondition::Deleted));
}

// A partner that names the user as the author of its deletion notice (the notice's body
// may carry a user) still speaks only for itself: the notice is refused on arrival and
// the user's message stays; the partner's next message arrives as usual.
void tst_MessageTraffic::noticePosingAsTheUsersOwnIsRefused()
{
    const QString mine = core->sendText(QStringLiteral("mine"));
    QVERIFY(!mine.isEmpty());

    QJsonObject forged = deletionOf(kPeer, mine).toJson();
    forged.insert(QStringLiteral("SECONDARY_USER_ID"), user());
    QVERIFY(peer->send(controlTo(MessageMinorType::MessageDeleted, forged), user()));
    QVERIFY(peer->send(text(QStringLiteral("after-forged"), QStringLiteral("next")), user()));
    QVERIFY(waitFor([&] { return core->pairIds().contains(QStringLiteral("after-forged")); }));
    QVERIFY(core->payloads<Message>(CMD_DeleteMessage).isEmpty());
    Message stored;
    DraftMessage draft;
    draft.setConversationId(kPeer);
    draft.setDraftReplyMessageId(mine);
    QVERIFY(core->chats()->draftReplyMessage(draft, &stored));
    QCOMPARE(stored.condition(), int(MessageCondition::Normal));
}

// The user's edit applies here once the server has it, and the deletion at once; the
// partner receives both notices for the message.
void tst_MessageTraffic::ownEditAndDeletionReachThePartner()
{
    const QString mine = core->sendText(QStringLiteral("draft words"));
    QVERIFY(!mine.isEmpty());
    peer->arrived.clear();

    Message edit = controlTo(MessageMinorType::EditMessage,
                             EditMessage(QStringLiteral("final words"), QDateTime::currentMSecsSinceEpoch(), mine).toJson());
    edit.setFrom(kPeer);
    core->manager.processCommand(CMD_EditMessage, QVariant::fromValue(edit));
    QVERIFY(core->payloads<Message>(CMD_EditMessage).isEmpty());
    QVERIFY(waitFor([&] { return !core->payloads<Message>(CMD_EditMessage).isEmpty(); }));
    QCOMPARE(core->payloads<Message>(CMD_EditMessage).first().messageBody(), QStringLiteral("final words"));

    Message notice;
    notice.setContent(deletionOf(kPeer, mine));
    core->manager.processCommand(CMD_DeleteMessage, QVariant::fromValue(notice));
    QCOMPARE(core->payloads<Message>(CMD_DeleteMessage).size(), 1);

    QVERIFY(waitFor([&] { return !peer->arrivedOfMinorType(MessageMinorType::MessageDeleted).isEmpty(); }));
    QCOMPARE(EditMessage(peer->arrivedOfMinorType(MessageMinorType::EditMessage).value(0)).secondaryMessageId(), mine);
    QCOMPARE(MessageDeletedMessage(peer->arrivedOfMinorType(MessageMinorType::MessageDeleted).first()).messageIds(),
             QSet<QString>{mine});
}

// The chat view's page request is answered from the device, then by the archive's page,
// which is stored, whose deletions apply, and which names each message once.
void tst_MessageTraffic::archivePageIsStoredAndAnswersThePageRequest()
{
    const QString partner = QStringLiteral("carol");
    archive.addMessage(partner, QStringLiteral("h1"), 1000);
    archive.addMessage(partner, QStringLiteral("h2"), 2000, true);
    archive.addMessage(partner, QStringLiteral("h3"), 3000);
    core->answers.clear();
    core->manager.processCommand(CMD_ChatGetMessages, QVariant::fromValue(MessageRequest(partner, QString(), 20)));
    QVERIFY(waitFor([&] { return !core->payloads<MessageReply>(CMD_ChatGetMessages).isEmpty(); }));
    const MessageReply page = core->payloads<MessageReply>(CMD_ChatGetMessages).last();
    QVERIFY(page.fromArchive());
    QStringList ids;
    for (const Message &m : page.messages())
        ids << m.messageId();
    QCOMPARE(ids, (QStringList{"h3", "h1"}));
    QVERIFY(core->chats()->isRecipient(partner));
    Message newest;
    QVERIFY(core->chats()->lastMessage(partner, newest));
    QCOMPARE(newest.messageId(), QStringLiteral("h3"));
}

// A restart's moments, as a user may type at each: while the managers load (the commands
// held until they have), once they have and before the connection starts, and as it starts;
// and each of these with the last run's text still in flight (written while the server was
// silent, never acknowledged). Every text typed leaves, reaches the partner and is shown
// sent, and the queue empties: none stays waiting in its chat, outside the queue.
void tst_MessageTraffic::textsTypedAtAnyMomentOfAStartLeave_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("moment");
    QTest::addColumn<bool>("inFlight");
    QTest::newRow("while the managers load") << QStringLiteral("load") << 0 << false;
    QTest::newRow("loaded, before the connection starts") << QStringLiteral("loaded") << 1 << false;
    QTest::newRow("as the connection starts") << QStringLiteral("connect") << 2 << false;
    QTest::newRow("while loading, a text in flight") << QStringLiteral("loadflight") << 0 << true;
    QTest::newRow("loaded, a text in flight") << QStringLiteral("loadedflight") << 1 << true;
    QTest::newRow("connecting, a text in flight") << QStringLiteral("connectflight") << 2 << true;
}

void tst_MessageTraffic::textsTypedAtAnyMomentOfAStartLeave()
{
    QFETCH(QString, tag);
    QFETCH(int, moment);
    QFETCH(bool, inFlight);
    const auto typeText = [&](const QString &id) {
        Message message(MessageMajorType::SimpleChat, QString(), kPeer, QStringLiteral("typed at ") + id);
        message.setMessageId(id);
        core->manager.processCommand(CMD_SendMessage, QVariant::fromValue(message));
    };
    QStringList typed;
    if (inFlight) {
        // Written into a silent server, then the run ends before any answer.
        QVERIFY(rig.pause());
        typed << tag + QStringLiteral("-0");
        typeText(typed.last());
        QVERIFY(waitFor([&] { return core->manager.xmppManager()->currentMessageId() == typed.last(); }));
        QTest::qWait(300);
        core.reset();
        QVERIFY(rig.resume());
    } else {
        core.reset();
    }
    core = std::make_unique<Core>();
    QSignalSpy loaded(&core->manager, &AbstractManager::loadingFinished);
    core->manager.startLoading();
    const auto typeTwo = [&] {
        for (const QString &n : {QStringLiteral("-1"), QStringLiteral("-2")}) {
            typed << tag + n;
            typeText(typed.last());
        }
    };
    if (moment == 0)
        typeTwo();
    QVERIFY(loaded.count() > 0 || loaded.wait(kWaitMs));
    if (moment == 1)
        typeTwo();
    core->manager.onInitialize();
    if (moment == 2)
        typeTwo();

    for (const QString &id : qAsConst(typed)) {
        QVERIFY2(waitFor([&] { return core->states().contains(id + QStringLiteral(":2")); }), qPrintable(id));
        QVERIFY2(std::any_of(peer->arrived.cbegin(), peer->arrived.cend(), [&](const Message &m) { return m.messageId() == id; }),
                 qPrintable(id));
        QVERIFY(core->chats()->hasMessage(kPeer, id));
    }
    QVERIFY(waitFor([&] {
        return core->manager.xmppManager()->queuedMessageIds().isEmpty()
               && core->manager.xmppManager()->currentMessageId().isEmpty();
    }));
}

// The partner writes while the user's core is down: when it comes back (with the stored
// chat server, no new greeting) each message arrives and is stored once, and a page from
// the archive holding the same messages adds none twice.
void tst_MessageTraffic::messagesWrittenWhileOfflineArriveOnce()
{
    core.reset();
    const QStringList written{"o1", "o2", "o3"};
    for (const QString &id : written) {
        const Message message = text(id, QStringLiteral("while away ") + id);
        QVERIFY(peer->send(message, user()));
        archive.addMessage(kPeer, id, message.sendTimeInGmt());
    }
    const int salamBefore = web.service.salamReplies();
    core = std::make_unique<Core>();
    QVERIFY(core->start());
    QVERIFY(waitFor([&] { return core->pairIds().size() >= 3; }));
    QCOMPARE(core->pairIds(), written);
    QCOMPARE(web.service.salamReplies(), salamBefore);

    // The archive's page of the same messages, taken in over what arrived.
    core->manager.processCommand(CMD_ChatGetMessages, QVariant::fromValue(MessageRequest(kPeer, QString(), 30)));
    QVERIFY(waitFor([&] {
        const QList<MessageReply> pages = core->payloads<MessageReply>(CMD_ChatGetMessages);
        return !pages.isEmpty() && pages.last().fromArchive();
    }));

    // What the device holds after another start: each message once, none delivered again.
    core.reset();
    core = std::make_unique<Core>();
    QVERIFY(core->start());
    core->manager.processCommand(CMD_ChatGetMessages, QVariant::fromValue(MessageRequest(kPeer, QString(), 30)));
    QVERIFY(waitFor([&] { return !core->payloads<MessageReply>(CMD_ChatGetMessages).isEmpty(); }));
    const MessageReply fromDevice = core->payloads<MessageReply>(CMD_ChatGetMessages).first();
    QVERIFY(!fromDevice.fromArchive());
    QStringList stored;
    for (const Message &m : fromDevice.messages())
        stored << m.messageId();
    QCOMPARE(stored.mid(0, 3), (QStringList{"o3", "o2", "o1"}));
    for (const QString &id : written)
        QCOMPARE(stored.count(id), 1);
    QVERIFY(core->pairIds().isEmpty());
}

// A core killed after it stored a text for sending but before it listed the text, or put
// it in the chat: at the next start the text is queued again and leaves once, and the
// user's chat shows it, sent, as the partner has it.
void tst_MessageTraffic::messageStoredForSendingButNeverListedLeavesAndIsShown()
{
    core.reset();
    Message lost(MessageMajorType::SimpleChat, user(), kPeer, QStringLiteral("written just before the kill"));
    lost.setMessageId(QStringLiteral("lost-1"));
    lost.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    {
        DataBase queue;
        queue.setDBName(MessagingKeys::DatabaseName, true);
        QVERIFY(queue.putJsonObject(lost.messageId(), lost.toDBJson()));
    }
    const int arrivedBefore = peer->arrived.size();
    core = std::make_unique<Core>();
    QVERIFY(core->start());
    QVERIFY(waitFor([&] { return core->states().contains(QStringLiteral("lost-1:2")); }));
    QTest::qWait(200);
    QCOMPARE(core->pairIds(), QStringList{"lost-1"});
    QCOMPARE(peer->arrived.size(), arrivedBefore + 1);
    QCOMPARE(peer->arrived.last().messageId(), QStringLiteral("lost-1"));
    QVERIFY(core->chats()->hasMessage(kPeer, QStringLiteral("lost-1")));
    QVERIFY(core->manager.xmppManager()->queuedMessageIds().isEmpty());
}

// The same for a bot: the key press queued before the kill leaves once at the next start,
// and once the server has it the user's bot chat shows it, as the bot has it.
void tst_MessageTraffic::botMessageStoredForSendingButNeverListedIsShownOnceSent()
{
    core.reset();
    Message lost(MessageMajorType::Bot, user(), kBot, QStringLiteral("/help"));
    lost.setMessageId(QStringLiteral("lost-bot-1"));
    lost.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    {
        DataBase queue;
        queue.setDBName(MessagingKeys::DatabaseName, true);
        QVERIFY(queue.putJsonObject(lost.messageId(), lost.toDBJson()));
    }
    core = std::make_unique<Core>();
    QVERIFY(core->start());
    BotManager *bots = core->manager.findChild<BotManager *>();
    QVERIFY(bots);
    QVERIFY(waitFor([&] { return bots->hasMessage(kBot, QStringLiteral("lost-bot-1")); }));
    QVERIFY(waitFor([&] { return core->manager.xmppManager()->queuedMessageIds().isEmpty(); }));
    QStringList shown;
    for (const Message &added : core->payloads<Message>(CMD_MessageAdded))
        shown << added.messageId();
    QVERIFY(shown.contains(QStringLiteral("lost-bot-1")));
}

QTEST_GUILESS_MAIN(tst_MessageTraffic)
#include "tst_messagetraffic.moc"
