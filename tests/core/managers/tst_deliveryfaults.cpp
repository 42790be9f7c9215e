#include "localstack/ProsodyRig.h"
#include "managers/Manager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/MessageStateChange.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/StorageHealth.h"
#include "support/CoreOnServers.h"
#include "support/FullDisk.h"
#include "support/WebApiServerRig.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("faults-user-pw");
const QString kPeer = QStringLiteral("carol");
const QString kPeerPassword = QStringLiteral("faults-carol-pw");
// The server's limit on a stanza, as small as prosody allows.
constexpr int kStanzaLimit = 10000;
// The data folder's own file system.
constexpr qint64 kDiskBytes = 32 * 1024 * 1024;
const int kWaitMs = 30000;
// How long a fault is watched for what must not happen (a message sent again, say): a
// client that resends at every chance does so thousands of times in this time.
const int kWatchMs = 3000;

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// The user's core, with the steps these tests repeat.
struct Core : CoreOnServers {
    XMPPManager *xmpp() { return manager.xmppManager(); }
    ChatManager *chats() const { return manager.findChild<ChatManager *>(); }
    // Writes a text to the partner, as the composer does; its id.
    QString type(const QString &body)
    {
        const int before = pairIds().size();
        manager.processCommand(CMD_SendMessage,
                               QVariant::fromValue(Message(MessageMajorType::SimpleChat, QString(), kPeer, body)));
        return pairIds().size() > before ? pairIds().last() : QString();
    }
    // The states the interface heard for a message, in order.
    QList<int> statesOf(const QString &id) const
    {
        QList<int> heard;
        for (const MessageStateChange &change : payloads<MessageStateChange>(CMD_MessageStateChanged)) {
            if (change.messageId() == id)
                heard << change.state();
        }
        return heard;
    }
    // The ids of the partner's chat as stored, oldest first.
    QStringList storedIds()
    {
        Chat *chat = chats()->chat(kPeer);
        QStringList stored;
        if (!chat)
            return stored;
        const QList<Message> newest = chat->newestMessages(0, chat->messageCount());
        for (auto it = newest.crbegin(); it != newest.crend(); ++it)
            stored << it->messageId();
        return stored;
    }
};

int countOf(const QList<Message> &messages, const QString &id)
{
    return int(std::count_if(messages.cbegin(), messages.cend(), [&](const Message &m) { return m.messageId() == id; }));
}

Message textFor(const QString &to, const QString &id)
{
    Message message(MessageMajorType::SimpleChat, kPeer, to, QStringLiteral("text ") + id);
    message.setMessageId(id);
    message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    return message;
}

} // namespace

// The user's whole core under the faults a device and a chat server bring: a disk that
// fills up (the data folder on a file system of its own, filled to the last byte) and a
// server that refuses what is too big for it (a stanza limit of 10000 bytes). The partner
// is another account's messaging client, counting what arrives.
class tst_DeliveryFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void refusedTextIsShownFailedAndTheQueueGoesOn();
    void aLongReadsReceiptIsTakenByTheServer();
    void acknowledgedTextLeavesOnceOnAFullDisk();
    void textsToAFullDiskComeAgainOnceItHasRoom();
    void textTypedOnAFullDiskIsShownFailed();
    void currentTextWaitsForRoomBeforeItLeaves();

private:
    QString user() const { return web.service.issuedUsername(); }
    ServerInfo peerRecord() const;
    bool startCore();

    std::unique_ptr<FullDisk> disk;
    ProsodyRig rig;
    WebApiServerRig web;
    std::unique_ptr<ChatPeer> peer;
    std::unique_ptr<Core> core;
};

void tst_DeliveryFaults::initTestCase()
{
    disk = std::make_unique<FullDisk>(DataBase::dataFolder(), kDiskBytes);
    if (!disk->isReady())
        QSKIP(qPrintable(disk->errorString()));
    rig.setStanzaSizeLimit(kStanzaLimit);
    // What the user's client does not acknowledge is kept for its next connection.
    rig.setOfflineStorage(true);
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));
    QVERIFY(startCore());
    peer = std::make_unique<ChatPeer>();
    QVERIFY(peer->signIn(peerRecord()));
}

void tst_DeliveryFaults::cleanup()
{
    // Each test ends with the room given back and the user's queue empty.
    if (!disk || !disk->isReady())
        return;
    disk->free();
    QVERIFY(waitFor([this] {
        return !core->xmpp()->isWaitingForStore() && core->xmpp()->currentMessageId().isEmpty()
               && core->xmpp()->queuedMessageIds().isEmpty();
    }));
    core->answers.clear();
    peer->arrived.clear();
}

bool tst_DeliveryFaults::startCore()
{
    core = std::make_unique<Core>();
    return core->start();
}

ServerInfo tst_DeliveryFaults::peerRecord() const
{
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    return info;
}

// A text whose stanza is over the server's limit makes the server end the stream: the text
// is given up and shown failed at once, the connection comes back without waiting for a
// new greeting, and the text behind it arrives. Nothing holds the queue for good.
void tst_DeliveryFaults::refusedTextIsShownFailedAndTheQueueGoesOn()
{
    // One message's worth of characters that the stanza spells five times as long.
    const QString tooBig = QString(4000, QLatin1Char('&'));
    QElapsedTimer clock;
    clock.start();
    const QString refused = core->type(tooBig);
    const QString behind = core->type(QStringLiteral("the text behind it"));
    QVERIFY(!refused.isEmpty() && !behind.isEmpty());
    QVERIFY(waitFor([&] {
        return countOf(peer->arrived, behind) > 0 && core->statesOf(behind).contains(MessageState::Sent);
    }));
    QVERIFY(clock.elapsed() < 20000);
    QVERIFY(core->statesOf(refused).contains(MessageState::Failedsend));
    QCOMPARE(countOf(peer->arrived, refused), 0);
    QCOMPARE(countOf(peer->arrived, behind), 1);
    Message stored;
    QVERIFY(core->chats()->chat(kPeer)->getMessage(refused, stored));
    QCOMPARE(stored.state(), int(MessageState::Failedsend));
}

// Reading a chat after hundreds of the partner's texts sends a receipt the server takes
// (naming every id read would be over its limit): the partner hears it, and the
// user's connection stays up.
void tst_DeliveryFaults::aLongReadsReceiptIsTakenByTheServer()
{
    constexpr int kTexts = 500;
    QStringList sent;
    for (int i = 0; i < kTexts; ++i) {
        Message text = textFor(user(), QString());
        text.generateMessageId();
        QVERIFY(peer->send(text, user()));
        sent << text.messageId();
    }
    QVERIFY(waitFor([&] { return core->storedIds().contains(sent.last()); }));
    QSignalSpy dropped(&core->xmpp()->connectionHandler(), &XMPPConnectionHandler::disconnected);
    core->manager.processCommand(CMD_SendSeen, kPeer);
    QVERIFY(waitFor([&] { return !peer->arrivedOfMinorType(MessageMinorType::Seen).isEmpty(); }));
    const SeenMessage seen(peer->arrivedOfMinorType(MessageMinorType::Seen).last());
    QCOMPARE(seen.secondaryMessageId(), sent.last());
    QVERIFY(seen.messageIds().size() <= Chat::MaxSeenReceiptIds);
    QCOMPARE(dropped.count(), 0);
}

// The disk fills while a text is on its way, and the send queue's own store has no room
// left either (texts typed behind it took the last of it, the last of them shown failed):
// the server's acknowledgement cannot be recorded, and the text is still never written
// again, neither now nor after a restart on the full disk. Once the disk has room the chat
// shows it sent, and the texts queued behind it leave, each once.
void tst_DeliveryFaults::acknowledgedTextLeavesOnceOnAFullDisk()
{
    // Silenced, the server holds back the answer the text waits for; the disk fills meanwhile.
    QVERIFY(rig.pause());
    const QString edge = core->type(QStringLiteral("written as the disk fills"));
    QVERIFY(!edge.isEmpty());
    QVERIFY(disk->fill());
    QStringList behind;
    for (int i = 0; i < 200; ++i) {
        const QString id = core->type(QStringLiteral("behind it %1").arg(i));
        if (core->payloads<MessagePair>(CMD_MessagePairAdded).last().message().state() == MessageState::Failedsend)
            break;
        behind << id;
    }
    QVERIFY(rig.resume());
    QVERIFY(waitFor([&] { return countOf(peer->arrived, edge) > 0; }));
    QVERIFY2(!waitFor([&] { return countOf(peer->arrived, edge) > 1; }, kWatchMs),
             qPrintable(QStringLiteral("written %1 times").arg(countOf(peer->arrived, edge))));
    QVERIFY(core->xmpp()->isWaitingForStore());

    // A start on the full disk, the text still the current one in the store.
    core.reset();
    core = std::make_unique<Core>();
    QSignalSpy loaded(&core->manager, &AbstractManager::loadingFinished);
    core->manager.startLoading();
    QVERIFY(loaded.wait(kWaitMs));
    core->manager.onInitialize();
    QVERIFY2(!waitFor([&] { return countOf(peer->arrived, edge) > 1; }, kWatchMs),
             qPrintable(QStringLiteral("written %1 times").arg(countOf(peer->arrived, edge))));

    disk->free();
    QVERIFY(waitFor([&] { return core->xmpp()->calibrator().isSynced() && !core->xmpp()->isWaitingForStore(); }));
    QVERIFY(waitFor([&] { return core->statesOf(edge).contains(MessageState::Sent); }));
    const QString next = core->type(QStringLiteral("the next text"));
    QVERIFY(waitFor([&] { return countOf(peer->arrived, next) == 1; }));
    QTest::qWait(300);
    QCOMPARE(countOf(peer->arrived, edge), 1);
    for (const QString &id : qAsConst(behind))
        QVERIFY2(countOf(peer->arrived, id) == 1, qPrintable(id));
}

// Texts that reach the user while the disk is full are not acknowledged: the server keeps
// them (the connection ends and waits), and once the disk has room every one of them is
// stored, once, in the order it was written.
void tst_DeliveryFaults::textsToAFullDiskComeAgainOnceItHasRoom()
{
    QVERIFY(disk->fill());
    QStringList sent;
    for (int i = 1; i <= 8; ++i) {
        const QString id = QStringLiteral("full-%1-%2").arg(i).arg(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(peer->send(textFor(user(), id), user()));
        sent << id;
    }
    const bool held = waitFor([&] { return core->xmpp()->connectionHandler().isConnectionHeld(); });
    const bool stayedDown =
            !waitFor([&] { return core->xmpp()->clientState() != QXmppClient::DisconnectedState; }, kWatchMs);

    disk->free();
    waitFor([&] { return core->storedIds().contains(sent.last()); });
    QTest::qWait(300);
    QStringList stored = core->storedIds();
    stored.erase(std::remove_if(stored.begin(), stored.end(), [&](const QString &id) { return !sent.contains(id); }),
                 stored.end());
    QCOMPARE(stored, sent);
    QVERIFY(held);
    QVERIFY(stayedDown);
}

// A text typed on a full disk never vanishes: while the send queue's store still takes it
// (the last page of its file may have room) it is shown waiting and leaves once the disk has
// room; once the queue cannot take it either it stays on the screen marked failed (not a
// clock that never ends), and is never sent behind the user's back, not after a restart
// either. The full disk is reported once, however many texts fail, and its end once there
// is room again.
void tst_DeliveryFaults::textTypedOnAFullDiskIsShownFailed()
{
    QSignalSpy full(StorageHealth::instance(), &StorageHealth::fullChanged);
    QVERIFY(disk->fill());
    QStringList waiting;
    QStringList failed;
    QStringList typed;
    // Shown failed with its chat's store refusing it too: on the screen only, from memory.
    int onlyShown = 0;
    for (int i = 0; i < 200 && (failed.size() < 2 || onlyShown == 0); ++i) {
        const QString body = QStringLiteral("typed on a full disk %1").arg(i);
        const QString id = core->type(body);
        QVERIFY2(!id.isEmpty(), qPrintable(body + QStringLiteral(" vanished")));
        const Message shown = core->payloads<MessagePair>(CMD_MessagePairAdded).last().message();
        QCOMPARE(shown.messageBody(), body);
        QVERIFY2(shown.state() == MessageState::NotSent || shown.state() == MessageState::Failedsend,
                 qPrintable(QString::number(shown.state())));
        (shown.state() == MessageState::Failedsend ? failed : waiting) << id;
        typed << id;
        Message stored;
        if (shown.state() == MessageState::Failedsend && !core->chats()->chat(kPeer)->getMessage(id, stored))
            ++onlyShown;
    }
    QVERIFY(failed.size() >= 2);
    QVERIFY(onlyShown > 0);
    QCOMPARE(full.count(), 1);
    QCOMPARE(full.first().first().toBool(), true);

    disk->free();
    QVERIFY(waitFor([&] { return full.count() == 2; }));
    QCOMPARE(full.last().first().toBool(), false);
    const QString later = core->type(QStringLiteral("typed once there is room"));
    QVERIFY(waitFor([&] { return countOf(peer->arrived, later) == 1; }));
    for (const QString &id : qAsConst(waiting))
        QCOMPARE(countOf(peer->arrived, id), 1);
    // Nor later: the next start sends none of the failed ones either. The ones that left
    // are in the user's history, in the order typed, also where the full disk took their
    // record but not their place in the chat.
    core.reset();
    QVERIFY(startCore());
    const QStringList stored = core->storedIds();
    int before = -1;
    for (const QString &id : qAsConst(waiting)) {
        const int at = stored.indexOf(id);
        QVERIFY2(at > before, qPrintable(QStringLiteral("%1 at %2 of the history").arg(id).arg(at)));
        before = at;
    }
    QVERIFY(!waitFor([&] {
        return std::any_of(failed.cbegin(), failed.cend(), [&](const QString &id) { return countOf(peer->arrived, id) > 0; });
    }, kWatchMs));
    // The failed ones stay too, as the notice says, also those only the screen held: each
    // once in the history, failed, where it was typed.
    before = -1;
    for (const QString &id : qAsConst(typed)) {
        const int at = stored.indexOf(id);
        QVERIFY2(at > before, qPrintable(QStringLiteral("%1 at %2 of the history").arg(id).arg(at)));
        QCOMPARE(stored.count(id), 1);
        before = at;
    }
    for (const QString &id : qAsConst(failed)) {
        Message kept;
        QVERIFY(core->chats()->chat(kPeer)->getMessage(id, kept));
        QCOMPARE(kept.state(), int(MessageState::Failedsend));
    }
}

// A text that is the queue's current one, free to go again (a measurement of the clock took
// its place and was given up), does not leave while the disk is full: its acknowledgement
// could not be recorded, and the partner would have a text the user's chat cannot show as
// sent. It leaves, once, when the disk has room.
void tst_DeliveryFaults::currentTextWaitsForRoomBeforeItLeaves()
{
    KelvaniXMPPClient &client = core->xmpp()->chatClient();
    client.setRetryIntervalOverride(150);
    client.setAcknowledgementTimeoutOverride(60000);
    // Silenced, the server leaves the text unanswered, and then the measurement.
    QVERIFY(rig.pause());
    const QString current = core->type(QStringLiteral("current when the disk fills"));
    QVERIFY(!current.isEmpty());
    QVERIFY(disk->fill());
    QSignalSpy ended(&core->xmpp()->calibrator(), &DateTimeCalibrator::calibrationEnded);
    core->xmpp()->calibrator().systemTimeChanged(0);
    const bool measurementEnded = ended.wait(kWaitMs);
    const bool resumed = rig.resume();
    QVERIFY(measurementEnded && resumed);
    QCOMPARE(core->xmpp()->currentMessageId(), current);
    QVERIFY2(!waitFor([&] { return countOf(peer->arrived, current) > 0; }, kWatchMs),
             "left on the full disk");

    client.setRetryIntervalOverride(0);
    client.setAcknowledgementTimeoutOverride(0);
    disk->free();
    QVERIFY(waitFor([&] { return countOf(peer->arrived, current) > 0; }));
    QVERIFY(waitFor([&] { return core->statesOf(current).contains(MessageState::Sent); }));
    QTest::qWait(300);
    QCOMPARE(countOf(peer->arrived, current), 1);
}

QTEST_GUILESS_MAIN(tst_DeliveryFaults)
#include "tst_deliveryfaults.moc"
