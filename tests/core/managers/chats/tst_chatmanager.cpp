#include "ChatDisk.h"

#include "managers/chats/Chat.h"
#include "managers/chats/ChatDatabasePool.h"
#include "managers/chats/ChatManager.h"
#include "model/control/EditMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/message/MessageMinorType.h"
#include "model/conversation/Conversation.h"
#include "model/entity/Session.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/LevelDbStore.h"
#include "runtime/StorageHealth.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "webapi/ApiKeys.h"
#include "webapi/KelvaniWebApi.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <malloc.h>

using ChatDisk::Partner;

namespace {

const QString Other = QStringLiteral("p2");
const QByteArray ArchivePath = "/CAPI/Userchat/Archive/";

// What the interface hears of a manager: each answer as one line, "page p1 db [b a]
// count 2 more", "pair m1 replies a", "select p1", "profile x", "recipient p9".
struct Heard
{
    QStringList lines;

    explicit Heard(ChatManager &manager)
    {
        QObject::connect(&manager, &ChatManager::commandResponse, [this](Command command, QVariant output) {
            if (command == CMD_ChatGetMessages)
                lines << pageText(output.value<MessageReply>());
            else if (command == CMD_MessageStateChanged)
                lines << QStringLiteral("state %1 %2 %3")
                             .arg(output.value<MessageStateChange>().conversationId(),
                                  output.value<MessageStateChange>().messageId())
                             .arg(output.value<MessageStateChange>().state());
            else if (command == CMD_ActiveSessions)
                lines << QStringLiteral("sessions ") + sessionIds(output.value<QList<Session>>());
            else if (command == CMD_DeactivateSession)
                lines << QStringLiteral("ended ") + output.toString();
            else if (command == CMD_DeleteMessage)
                lines << QStringLiteral("deleted in %1 [%2]")
                             .arg(MessageDeletedMessage(output.value<Message>()).conversationId(),
                                  sorted(MessageDeletedMessage(output.value<Message>()).messageIds().values()));
            else if (command == CMD_EditMessage)
                lines << QStringLiteral("edited ") + output.value<Message>().messageId();
            else if (command == CMD_UnreadCountChanged)
                lines << QStringLiteral("unread %1 %2")
                             .arg(output.value<UnreadCountChange>().conversationId())
                             .arg(output.value<UnreadCountChange>().count());
            else if (command == CMD_MessagePairAdded)
                lines << QStringLiteral("pair %1 replies %2")
                             .arg(output.value<MessagePair>().message().messageId(),
                                  output.value<MessagePair>().repliedMessage().messageId());
        });
        QObject::connect(&manager, &ChatManager::selectConversation,
                         [this](const QString &id) { lines << QStringLiteral("select ") + id; });
        QObject::connect(&manager, &ChatManager::openProfile,
                         [this](const QString &id) { lines << QStringLiteral("profile ") + id; });
        QObject::connect(&manager, &ChatManager::sendMessage, [this](const Message &m) {
            const SeenMessage seen(m);
            lines << QStringLiteral("seen to %1 of %2 [%3]")
                         .arg(m.from(), seen.secondaryMessageId(), seen.messageIds().join(QLatin1Char(' ')));
        });
        QObject::connect(&manager, &ChatManager::resetUnreadCount,
                         [this](const QString &id) { lines << QStringLiteral("reset ") + id; });
        QObject::connect(&manager, &ChatManager::recipientAdded,
                         [this](const Message &m) { lines << QStringLiteral("recipient ") + m.from(); });
    }

    static QString sorted(QStringList ids)
    {
        ids.sort();
        return ids.join(QLatin1Char(' '));
    }

    static QString sessionIds(const QList<Session> &sessions)
    {
        QStringList ids;
        for (const Session &session : sessions)
            ids << session.id();
        return ids.join(QLatin1Char(' '));
    }

    static QString pageText(const MessageReply &reply)
    {
        QStringList ids;
        const QList<Message> messages = reply.messages();
        for (const Message &message : messages)
            ids << message.messageId();
        return QStringLiteral("page %1 %2 [%3] count %4%5")
            .arg(reply.conversationId(), reply.fromArchive() ? QStringLiteral("archive") : QStringLiteral("db"),
                 ids.join(QLatin1Char(' ')))
            .arg(reply.count())
            .arg(reply.moreMessagesExist() ? QStringLiteral(" more") : QString());
    }
};

// A loaded manager wired to the web API the way the core wires it, against the local
// test server with its chat archive; the manager's archive fetches are also written down
// as "fetch p1 m7".
struct ManagerRig
{
    WebApiServerRig web;
    ChatArchiveTestService archive{&web.server, &web.service};
    KelvaniWebApi api;
    ChatManager manager;
    Heard heard{manager};
    QStringList fetches;

    ManagerRig()
    {
        web.seedSession();
        manager.startLoading();
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &ChatManager::processReply);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &ChatManager::result);
        QObject::connect(&manager, &AbstractManager::start,
                         [this](ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs) {
                             if (procedure == ApiProcedure::UserChatArchive)
                                 fetches << QStringLiteral("fetch %1 %2").arg(
                                     inputs.value(ApiKeys::UserId).toString(),
                                     inputs.value(ApiKeys::MessageId).toString());
                         });
    }

    // The archive's next answer, in place of the chat's history.
    void scriptNextAnswer(const QJsonObject &reply)
    {
        web.server.enqueue(ArchivePath, ScriptedReply::json(reply));
    }

    QStringList askedChats() const
    {
        QStringList chats;
        for (const RecordedRequest &request : web.server.requestsTo(ArchivePath))
            chats << request.json().value(ApiKeys::UserId).toString();
        return chats;
    }
};

// A control message of `minorType` that arrived in the chat `chatId`, written by
// `author`, carrying `record`.
Message control(int minorType, const QString &chatId, const QString &author, const QJsonObject &record)
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setFrom(chatId);
    message.setUserId(author);
    message.setJsonObject(record);
    message.generateMessageId();
    return message;
}

QJsonObject deletion(const QString &conversationId, int type, const QStringList &ids, bool forReceiver = false)
{
    MessageDeletedMessage record;
    record.setConversationId(conversationId);
    record.setConversationType(type);
    record.setDeleteInReceiver(forReceiver);
    for (const QString &id : ids)
        record.addMessageId(id);
    return record.toJson();
}

QJsonObject forwardTagRemoval(const QString &conversationId, const QString &id)
{
    RemoveForwardTagMessage record;
    record.setConversationId(conversationId);
    record.setConversationType(ConversationType::User);
    record.setMessageId(id);
    return record.toJson();
}

// The stored condition of each message ("a0 m2"), read from disk.
QString conditions(const QString &chatId, const QStringList &ids)
{
    Chat chat;
    chat.setChatId(chatId, Chat::StoredMode);
    QStringList found;
    for (const QString &id : ids) {
        Message stored;
        found << (chat.getMessage(id, stored) ? id + QString::number(stored.condition()) : id + QStringLiteral("?"));
    }
    return found.join(QLatin1Char(' '));
}

// Pages back through the partner's chat as the view does (each final answer's last message
// is the next anchor), an archive failure scripted before each request when `failing`,
// until nothing more exists or (`stopAt`) a final answer ends at that message, and returns
// every message id the answers held.
QSet<QString> pageBack(ManagerRig &rig, bool failing, const QString &stopAt = QString())
{
    QList<MessageReply> answers;
    const QMetaObject::Connection heard = QObject::connect(
        &rig.manager, &ChatManager::commandResponse, [&answers](Command command, QVariant output) {
            if (command == CMD_ChatGetMessages)
                answers << output.value<MessageReply>();
        });
    QSignalSpy calls(rig.api.handler(), &ProcedureHandler::result);

    QSet<QString> reached;
    QString anchor;
    for (int request = 0; request < 10; ++request) {
        if (failing)
            rig.scriptNextAnswer({{ApiKeys::ResultCode, 500}});
        answers.clear();
        const int callsBefore = calls.size();
        rig.manager.respondGetChatMessages(MessageRequest(Partner, anchor, 30));
        // The final answer, or the archive's call ended without one.
        const auto settled = [&] {
            for (const MessageReply &reply : qAsConst(answers)) {
                if (reply.fromArchive())
                    return true;
            }
            return calls.size() > callsBefore;
        };
        if (!QTest::qWaitFor(settled, 20000))
            break;
        QCoreApplication::processEvents();
        MessageReply final;
        for (const MessageReply &reply : qAsConst(answers)) {
            for (const Message &message : reply.messages())
                reached.insert(message.messageId());
            if (reply.fromArchive())
                final = reply;
        }
        if (final.lastMessageId().isEmpty() || !final.moreMessagesExist() || final.lastMessageId() == stopAt)
            break;
        anchor = final.lastMessageId();
    }
    QObject::disconnect(heard);
    return reached;
}

// Writes the partner's chat of `count` messages "s0".. (numbers `width` digits wide), sent
// 10 ms apart from 1000, and hands its closed database to `change`; the ids, oldest first.
QStringList writeNumberedThenChange(int count, int width, const std::function<void(DataBase &)> &change)
{
    QStringList ids;
    QStringList steps;
    for (int i = 0; i < count; ++i) {
        ids << QStringLiteral("s%1").arg(i, width, 10, QLatin1Char('0'));
        steps << QStringLiteral("%1:%2").arg(ids.last()).arg(1000 + i * 10);
    }
    ChatDisk::writeThenChange(steps.join(QLatin1Char(' ')), change);
    return ids;
}

// The archive holds the messages `writeNumberedThenChange` wrote, at their times.
void archiveNumbered(ManagerRig &rig, const QStringList &ids)
{
    for (int i = 0; i < ids.size(); ++i)
        rig.archive.addMessage(Partner, ids.at(i), 1000 + i * 10);
}

// One message from each of the two partners.
bool addToBothPartners(ChatManager &manager)
{
    Message other = ChatDisk::message("b", 100);
    other.setFrom(Other);
    return manager.addMessage(ChatDisk::message("a", 100), false) && manager.addMessage(other, false);
}

} // namespace

class tst_ChatManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadingOpensTheStoredChats();
    void firstPageIsAnsweredTwiceThroughTheWebApi();
    void requestsWaitTheirTurn();
    void reopenedChatIsAnsweredFromTheDevice_data();
    void reopenedChatIsAnsweredFromTheDevice();
    void requestInFlightEnds_data();
    void requestInFlightEnds();
    void storedHistoryIsPagedFromTheDevice_data();
    void storedHistoryIsPagedFromTheDevice();
    void damagedHistoryIsFetchedAgain();
    void historyFetchedAgainPagesFromTheDeviceAgain_data();
    void historyFetchedAgainPagesFromTheDeviceAgain();
    void otherChatsResultLeavesRequestWaiting();
    void unknownPartnerBecomesRecipient();
    void storedMessagesAreWrittenAgainOnlyWhenAsked();
    void pairsCarryTheRepliedMessage();
    void stateChangesReachTheInterface();
    void readingAChatSendsSeen_data();
    void readingAChatSendsSeen();
    void readingAgainSendsSeenOnlyForNewMessages_data();
    void readingAgainSendsSeenOnlyForNewMessages();
    void aLongReadReachesThePartnerWhole();
    void aMessageStoredWithoutItsPlaceIsPlacedWhenItComesAgain();
    void aPlaceWrittenPastTheBoundsIsTheMessagesOnlyPlace_data();
    void aPlaceWrittenPastTheBoundsIsTheMessagesOnlyPlace();
    void seenNoticesPassOverFailedMessages();
    void chatWindowResetFetchesTheNewestPageAgain_data();
    void chatWindowResetFetchesTheNewestPageAgain();
    void sessionsAreListedAndEnded();
    void openUserChat_data();
    void openUserChat();
    void removedChatsLeaveNothing_data();
    void removedChatsLeaveNothing();
    void recipientsByRecency();
    void resetRemovesEveryChat();
    void earlierConversationDataIsHandedOverOnce();
    void controlsOfAnotherAccountStayInItsChat_data();
    void controlsOfAnotherAccountStayInItsChat();
    void seenNoticesMarkDownward_data();
    void seenNoticesMarkDownward();
    void archivePageIsStoredAndItsDeletionsApply();
    void strangersChatsAreLetGoAndComeBackWhole_data();
    void strangersChatsAreLetGoAndComeBackWhole();
};

void tst_ChatManager::init()
{
    Globals::setUserName(QStringLiteral("me1"));
}

void tst_ChatManager::cleanup()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

// Loading reads the stored partners, makes their chats and reports ready before it
// returns, so the next manager of the loading chain can start; loading again changes
// nothing, not even how many requests a page sends.
void tst_ChatManager::loadingOpensTheStoredChats()
{
    {
        ChatManager first;
        first.startLoading();
        QVERIFY(first.addMessage(ChatDisk::message("a", 100), false));
    }
    ChatManager manager;
    QSignalSpy ready(&manager, &AbstractManager::loadingFinished);
    manager.startLoading();
    QCOMPARE(ready.size(), 1);
    Message stored;
    QVERIFY(manager.lastMessage(Partner, stored));
    QCOMPARE(stored.messageId(), QStringLiteral("a"));

    manager.startLoading();
    QCOMPARE(ready.size(), 2);
    int fetches = 0;
    connect(&manager, &AbstractManager::start, [&fetches] { ++fetches; });
    manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    QCOMPARE(fetches, 1);
}

// A chat opened for the first time in a run is answered at once from the device, then
// again from the archive; the archive request goes through the real web-API machinery to
// the local test server, for 30 messages whatever the view asked for.
void tst_ChatManager::firstPageIsAnsweredTwiceThroughTheWebApi()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.archive.addMessage(Partner, QStringLiteral("m1"), 1000);
    rig.archive.addMessage(Partner, QStringLiteral("m2"), 2000);
    rig.archive.addMessage(Partner, QStringLiteral("m3"), 3000);
    QVERIFY(rig.manager.addMessage(ChatDisk::message("a", 100), false));
    QVERIFY(rig.manager.addMessage(ChatDisk::message("b", 200), false));
    rig.heard.lines.clear();

    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 20));
    QCOMPARE(rig.heard.lines, QStringList{"page p1 db [b a] count 2 more"});
    QTRY_COMPARE(rig.heard.lines.size(), 2);
    // The archive's page stored, the device's page answers for good: it holds both.
    QCOMPARE(rig.heard.lines.at(1), QStringLiteral("page p1 archive [m3 m2 m1 b a] count 30"));

    const QList<RecordedRequest> requests = rig.web.server.requestsTo(ArchivePath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).json().value(ApiKeys::UserId).toString(), Partner);
    QCOMPARE(requests.at(0).json().value(ApiKeys::Count), QJsonValue(30));

    // Asked again in the same run (a window made anew), it is answered the same way again,
    // the device's page now holding the archive's messages too.
    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    QCOMPARE(rig.heard.lines.at(2), QStringLiteral("page p1 db [m3 m2 m1 b a] count 5 more"));
    QTRY_COMPARE(rig.heard.lines.size(), 4);
    QCOMPARE(rig.heard.lines.at(3), QStringLiteral("page p1 archive [m3 m2 m1 b a] count 30"));
}

void tst_ChatManager::reopenedChatIsAnsweredFromTheDevice_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("fetches");

    // The archive of a service that lacks the chat: an empty last page.
    QTest::newRow("the archive lacks the chat") << "empty" << 2;
    QTest::newRow("the archive fails") << "failure" << 2;
    // The second opening equals the request in flight: no second fetch.
    QTest::newRow("the archive's first answer still awaited") << "silence" << 1;
}

// A chat whose window is opened again in the same run (released by the open-window limit,
// or reset) shows the stored messages at once, whatever the archive makes of it, without
// a page request of the view's going twice to the archive.
void tst_ChatManager::reopenedChatIsAnsweredFromTheDevice()
{
    QFETCH(QString, archive);
    QFETCH(int, fetches);

    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    if (archive == QLatin1String("failure")) {
        rig.scriptNextAnswer({{ApiKeys::ResultCode, 500}});
        rig.scriptNextAnswer({{ApiKeys::ResultCode, 500}});
    }
    if (archive == QLatin1String("silence"))
        rig.web.server.enqueue(ArchivePath, ScriptedReply::silence());
    QVERIFY(rig.manager.addMessage(ChatDisk::message("a", 100), false));
    QVERIFY(rig.manager.addMessage(ChatDisk::message("b", 200), false));
    rig.heard.lines.clear();
    const QString stored = QStringLiteral("page p1 db [b a] count 2 more");
    // Connected after the manager: it has dealt with the archive's answer when this hears it.
    QSignalSpy answered(rig.api.handler(), &ProcedureHandler::result);

    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    QCOMPARE(rig.heard.lines, QStringList{stored});
    if (archive != QLatin1String("silence"))
        QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 20000);
    rig.heard.lines.clear();

    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    QCOMPARE(rig.heard.lines.value(0), stored);
    QTRY_COMPARE(rig.fetches.size(), fetches);
}

// One archive fetch at a time: a request equal to the one in flight or to a waiting one is
// dropped, and the request for a second chat waits until the first chat's answer came.
void tst_ChatManager::requestsWaitTheirTurn()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.archive.addMessage(Partner, QStringLiteral("m1"), 1000);
    rig.archive.addMessage(Other, QStringLiteral("n1"), 1000);
    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 10));
    rig.manager.respondGetChatMessages(MessageRequest(Other, QString(), 30));
    rig.manager.respondGetChatMessages(MessageRequest(Other, QString(), 30));
    QCOMPARE(rig.fetches, QStringList{"fetch p1 "});

    // Each page is stored first, which makes its partner a recipient.
    QTRY_COMPARE(rig.heard.lines.size(), 4);
    QCOMPARE(rig.heard.lines, QStringList({"recipient p1", "page p1 archive [m1] count 30", "recipient p2",
                                           "page p2 archive [n1] count 30"}));
    QCOMPARE(rig.askedChats(), QStringList({Partner, Other}));
}

void tst_ChatManager::requestInFlightEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("fetches");

    const QStringList both{"fetch p1 ", "fetch p2 "};
    QTest::newRow("a page answers and ends it")
        << "page" << QStringList{"recipient p1", "page p1 archive [m1] count 30"} << both;
    QTest::newRow("an empty last page answers and ends it")
        << "empty" << QStringList{"page p1 archive [] count 30"} << both;
    // The archive handler asks on by itself; that answer comes when another request is
    // in flight and is not taken for it.
    QTest::newRow("a page of deletions that says more exist ends it unanswered")
        << "deletions" << QStringList{"recipient p1"} << QStringList{"fetch p1 ", "fetch p1 d1", "fetch p2 "};
    QTest::newRow("a failure ends it unanswered") << "failure" << QStringList{} << both;
    QTest::newRow("an unreadable reply leaves it to the time-out") << "unreadable" << QStringList{} << both;
}

// Whatever the archive makes of the request in flight, its chat's result or, failing any,
// the time-out ends it, so one lost answer never holds back every later page.
void tst_ChatManager::requestInFlightEnds()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, fetches);

    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.manager.setPageRequestTimeout(ending == QLatin1String("unreadable") ? 100 : 60000);
    if (ending == QLatin1String("page"))
        rig.archive.addMessage(Partner, QStringLiteral("m1"), 1000);
    if (ending == QLatin1String("deletions")) {
        for (int i = 0; i < ChatManager::PageSize + 1; ++i)
            rig.archive.addMessage(Partner, QStringLiteral("d%1").arg(i), 1000 + i, i > 0);
    }
    if (ending == QLatin1String("failure"))
        rig.scriptNextAnswer({{ApiKeys::ResultCode, 500}});
    if (ending == QLatin1String("unreadable"))
        rig.scriptNextAnswer({{ApiKeys::ResultCode, 200}, {"UserId", Other}});
    // The second chat has no history: its answer is an empty last page.
    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    rig.manager.respondGetChatMessages(MessageRequest(Other, QString(), 30));

    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("page p2 archive [] count 30")));
    QCOMPARE(rig.heard.lines, answers + QStringList{"page p2 archive [] count 30"});
    QCOMPARE(rig.fetches, fetches);
}

void tst_ChatManager::storedHistoryIsPagedFromTheDevice_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("archived");
    // Nothing of the chat on the server: every archive answer is an empty last page.
    QTest::newRow("the archive lacks the chat") << "empty" << 0;
    // Out of reach: every archive call fails.
    QTest::newRow("the archive fails") << "failure" << 0;
    // The archive holds the newest texts and three older than any the device has.
    QTest::newRow("the archive holds what the device lacks") << "partial" << 3;
}

// Every text the device stored is reached by paging back, as the view pages (each final
// answer's last message is the next anchor), whatever the archive makes of the chat; the
// archive is asked for the newest page and for what is older than the device's oldest, and
// never for a page the device holds.
void tst_ChatManager::storedHistoryIsPagedFromTheDevice()
{
    QFETCH(QString, archive);
    QFETCH(int, archived);

    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    QStringList expected;
    for (int i = 0; i < archived; ++i) {
        const QString id = QStringLiteral("o%1").arg(i);
        rig.archive.addMessage(Partner, id, 500 + i);
        expected << id;
    }
    constexpr int kStored = 70;
    for (int i = 0; i < kStored; ++i) {
        const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(rig.manager.addMessage(ChatDisk::message(id, 1000 + i * 10), false));
        if (archive == QLatin1String("partial") && i >= kStored - 5)
            rig.archive.addMessage(Partner, id, 1000 + i * 10);
        expected << id;
    }
    const QSet<QString> reached = pageBack(rig, archive == QLatin1String("failure"));
    QCOMPARE(reached, QSet<QString>(expected.cbegin(), expected.cend()));
    QCOMPARE(rig.fetches.size(), 2);
    QCOMPARE(rig.fetches.first(), QStringLiteral("fetch p1 "));
}

// A chat whose store lost messages in the middle of its history (damaged files) gets them
// again from the archive as the view pages back: its older pages are asked of the archive
// first, and every message is reached and stored once, in its place; the run knows that
// the user must be told.
void tst_ChatManager::damagedHistoryIsFetchedAgain()
{
    constexpr int kStored = 70;
    const QStringList expected = writeNumberedThenChange(kStored, 2, [](DataBase &db) {
        for (int i = 20; i < 30; ++i)
            QVERIFY(db.removeKey(QStringLiteral("s%1").arg(i)));
    });
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    archiveNumbered(rig, expected);

    const QSet<QString> reached = pageBack(rig, false);
    QCOMPARE(reached, QSet<QString>(expected.cbegin(), expected.cend()));
    QVERIFY(StorageHealth::isHistoryDamaged());
    QVERIFY(rig.fetches.size() >= 3);
    const QString layout = ChatDisk::layout(*rig.manager.chat(Partner));
    QCOMPARE(layout.section(QLatin1Char(' '), 1, kStored), expected.join(QLatin1Char(' ')));
    QVERIFY2(!layout.contains(QLatin1String("stray")), qPrintable(layout));
}

void tst_ChatManager::historyFetchedAgainPagesFromTheDeviceAgain_data()
{
    // Records removed from a stored chat of 200 messages, s000 (sent at 1000) to s199
    // (2990), ten milliseconds apart; the view pages back from the newest, 30 a page.
    QTest::addColumn<QStringList>("removed");
    // The pages asked of the archive on the way down to the oldest message, by anchor.
    QTest::addColumn<QStringList>("fetches");
    QTest::newRow("a gap below the newest page: the archive until its page reaches the gap")
        << QStringList{"s150", "s151", "s152", "s153", "s154", "s155"}
        << QStringList{"fetch p1 ", "fetch p1 s170"};
    QTest::newRow("the newest messages lost: the archive's newest page brings them back")
        << QStringList{"s196", "s197", "s198", "s199"}
        << QStringList{"fetch p1 "};
    QTest::newRow("the bounds lost: the loss may lie anywhere, every page from the archive")
        << QStringList{"chatData", "s120"}
        << QStringList{"fetch p1 ", "fetch p1 s170", "fetch p1 s140", "fetch p1 s110", "fetch p1 s080",
                       "fetch p1 s050", "fetch p1 s020"};
}

// A chat whose store lost messages stays marked only until the archive has given back
// what was lost: once a stored archive page reaches down to where the loss begins, the
// older pages come from the device at once again, and the archive is asked only for what
// is older than anything the device holds. Every message is reached, once.
void tst_ChatManager::historyFetchedAgainPagesFromTheDeviceAgain()
{
    QFETCH(QStringList, removed);
    QFETCH(QStringList, fetches);
    constexpr int kStored = 200;
    const QStringList expected = writeNumberedThenChange(kStored, 3, [&](DataBase &db) {
        for (const QString &key : removed)
            QVERIFY(db.removeKey(key));
    });
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    archiveNumbered(rig, expected);

    const QSet<QString> reached = pageBack(rig, false, expected.first());
    QCOMPARE(reached, QSet<QString>(expected.cbegin(), expected.cend()));
    QCOMPARE(rig.fetches, fetches);
    const QString layout = ChatDisk::layout(*rig.manager.chat(Partner));
    QCOMPARE(layout.section(QLatin1Char(' '), 1, kStored), expected.join(QLatin1Char(' ')));
}

// A result for another chat than the one in flight leaves the request waiting.
void tst_ChatManager::otherChatsResultLeavesRequestWaiting()
{
    ManagerRig rig;
    rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
    rig.manager.respondGetChatMessages(MessageRequest(Other, QString(), 30));
    ArchiveCallResult stray(ArchiveCall(Other, QString(), 30));
    stray.setSuccessful(true);
    rig.manager.apiChatArchiveReceived(stray);
    QCOMPARE(rig.fetches, QStringList{"fetch p1 "});
    QVERIFY(rig.heard.lines.isEmpty());
}

// A one-to-one message from a partner without a chat creates the chat and the stored
// recipient entry, stores the message and is announced once; other conversations' messages
// are not the chat manager's.
void tst_ChatManager::unknownPartnerBecomesRecipient()
{
    {
        ChatManager manager;
        manager.startLoading();
        Heard heard(manager);
        QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
        QVERIFY(manager.addMessage(ChatDisk::message("b", 200), false));
        Message group = ChatDisk::message("g", 300);
        group.setMajorType(MessageMajorType::GroupChat);
        QVERIFY(!manager.addMessage(group, false));
        QCOMPARE(heard.lines, QStringList{"recipient p1"});
        QCOMPARE(manager.recipients(), QStringList{Partner});
    }
    ChatManager restarted;
    restarted.startLoading();
    QVERIFY(restarted.isRecipient(Partner));
    Message newest;
    QVERIFY(restarted.lastMessage(Partner, newest));
    QCOMPARE(newest.messageId(), QStringLiteral("b"));
    QCOMPARE(restarted.unreadCount(Partner), 2);
}

// A message already stored is written again only with overwrite.
void tst_ChatManager::storedMessagesAreWrittenAgainOnlyWhenAsked()
{
    ChatManager manager;
    manager.startLoading();
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    Message changed = ChatDisk::message("a", 100);
    changed.setMessageBody(QStringLiteral("changed"));
    QVERIFY(!manager.addMessage(changed, false));
    Message stored;
    QVERIFY(manager.lastMessage(Partner, stored));
    QCOMPARE(stored.messageBody(), QStringLiteral("text of a"));
    QVERIFY(manager.addMessage(changed, true));
    QVERIFY(manager.lastMessage(Partner, stored));
    QCOMPARE(stored.messageBody(), QStringLiteral("changed"));
}

// The interface shows a reply with the message it answers, when that is stored.
void tst_ChatManager::pairsCarryTheRepliedMessage()
{
    ChatManager manager;
    manager.startLoading();
    Heard heard(manager);
    QVERIFY(manager.addMessagePair(ChatDisk::message("a", 100)));
    Message reply = ChatDisk::message("r", 200);
    reply.setReplyOnMessageId(QStringLiteral("a"));
    QVERIFY(manager.addMessagePair(reply));
    Message orphan = ChatDisk::message("o", 300);
    orphan.setReplyOnMessageId(QStringLiteral("gone"));
    QVERIFY(manager.addMessagePair(orphan));
    QVERIFY(!manager.addMessagePair(reply));
    QCOMPARE(heard.lines, QStringList({"recipient p1", "pair a replies ", "pair r replies a", "pair o replies "}));
}

// A delivery state applied to a stored message, and seen to the older ones under it, is
// announced for each message that changed; unknown chats and messages change nothing.
void tst_ChatManager::stateChangesReachTheInterface()
{
    ChatManager manager;
    manager.startLoading();
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    QVERIFY(manager.addMessage(ChatDisk::message("b", 200), false));
    Heard heard(manager);
    QCOMPARE(manager.changeMessageState(Partner, "b", MessageState::Seen), QStringList({"b", "a"}));
    QCOMPARE(manager.changeMessageState(Partner, "zz", MessageState::Seen), QStringList());
    QCOMPARE(manager.changeMessageState(Other, "b", MessageState::Seen), QStringList());
    QCOMPARE(heard.lines, QStringList({"state p1 b 3", "state p1 a 3"}));
    QCOMPARE(manager.unreadCount(Partner), 0);
}

void tst_ChatManager::readingAChatSendsSeen_data()
{
    QTest::addColumn<QString>("newestAuthor");   // "-" for a chat without messages
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("the partner's messages are seen")
        << "p1" << Partner << true
        << QStringList{"state p1 b 3", "state p1 a 3", "seen to p1 of b [b a]", "reset p1"};
    QTest::newRow("after the user's own message nothing is sent")
        << "me1" << Partner << true << QStringList{"reset p1"};
    QTest::newRow("a chat without messages") << "-" << Other << true << QStringList{"reset p2"};
    QTest::newRow("not a partner of a chat") << "p1" << "x9" << false << QStringList{};
}

// Reading a chat marks it read here and tells the partner which messages were seen.
void tst_ChatManager::readingAChatSendsSeen()
{
    QFETCH(QString, newestAuthor);
    QFETCH(QString, chatId);
    QFETCH(bool, taken);
    QFETCH(QStringList, heard);

    ChatManager manager;
    manager.startLoading();
    manager.conversationListInitialUserChats({Other});
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    if (newestAuthor != QLatin1String("-"))
        QVERIFY(manager.addMessage(ChatDisk::message("b", 200, 2, newestAuthor), false));
    Heard lines(manager);
    QCOMPARE(manager.respondSendSeen(chatId), taken);
    QCOMPARE(lines.lines, heard);
}

void tst_ChatManager::readingAgainSendsSeenOnlyForNewMessages_data()
{
    QTest::addColumn<bool>("newMessageBetween");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("read twice with nothing new: one receipt")
        << false << QStringList{"state p1 b 3", "state p1 a 3", "seen to p1 of b [b a]", "reset p1", "reset p1"};
    QTest::newRow("a new message between the readings: a receipt for each")
        << true
        << QStringList{"state p1 b 3", "state p1 a 3", "seen to p1 of b [b a]", "reset p1", "state p1 c 3",
                       "seen to p1 of c [c]", "reset p1"};
}

// Opening a chat reads it twice over (its list entry and its window): the partner hears one
// receipt, not two identical ones a millisecond apart; a message that came meanwhile still
// gets its own.
void tst_ChatManager::readingAgainSendsSeenOnlyForNewMessages()
{
    QFETCH(bool, newMessageBetween);
    QFETCH(QStringList, heard);

    ChatManager manager;
    manager.startLoading();
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    QVERIFY(manager.addMessage(ChatDisk::message("b", 200), false));
    Heard lines(manager);
    QVERIFY(manager.respondSendSeen(Partner));
    if (newMessageBetween)
        QVERIFY(manager.addMessage(ChatDisk::message("c", 300), false));
    QVERIFY(manager.respondSendSeen(Partner));
    QCOMPARE(lines.lines.filter(QRegularExpression(QStringLiteral("^(state|seen|reset) "))), heard);
}

// Reading a chat marks only the partner's messages seen (the user's own become seen only by
// the partner's notice), and the receipt names only the newest of those that changed, so
// that it stays small however long the read; the partner's client, walking down from the
// newest id, marks every message of the read seen all the same, and none of its own
// partner's.
void tst_ChatManager::aLongReadReachesThePartnerWhole()
{
    const QString me = QStringLiteral("me1");
    const int unread = 3 * Chat::MaxSeenReceiptIds / 2;
    Message receipt;
    {
        ChatManager manager;
        manager.startLoading();
        for (int i = 1; i <= unread; ++i)
            QVERIFY(manager.addMessage(ChatDisk::message(QStringLiteral("r%1").arg(i), 100 * i), false));
        // The user's own message, sent but not seen by the partner, in the middle of the run.
        QVERIFY(manager.addMessage(ChatDisk::message("mine", 100 * unread / 2 + 50, 2, me), false));
        QSignalSpy sends(&manager, &ChatManager::sendMessage);
        QVERIFY(manager.respondSendSeen(Partner));
        QCOMPARE(sends.size(), 1);
        receipt = sends.first().first().value<Message>();
        QCOMPARE(manager.unreadCount(Partner), 0);
        Message own;
        QVERIFY(manager.chat(Partner)->getMessage(QStringLiteral("mine"), own));
        QCOMPARE(own.state(), int(MessageState::Sent));
    }
    const SeenMessage seen(receipt);
    QCOMPARE(seen.secondaryMessageId(), QStringLiteral("r%1").arg(unread));
    QCOMPARE(seen.messageIds().size(), Chat::MaxSeenReceiptIds);
    QCOMPARE(seen.messageIds().first(), QStringLiteral("r%1").arg(unread));

    // The partner's client: the same messages, the r* its own, "mine" its partner's.
    Globals::setUserName(Partner);
    {
        ChatManager theirs;
        theirs.startLoading();
        for (int i = 1; i <= unread; ++i) {
            Message copy(MessageMajorType::SimpleChat, Partner, me, QStringLiteral("text"));
            copy.setMessageId(QStringLiteral("r%1").arg(i));
            copy.setSendTimeInGmt(100 * i);
            copy.setState(MessageState::Sent);
            QVERIFY(theirs.addMessage(copy, false));
        }
        Message partners(MessageMajorType::SimpleChat, me, me, QStringLiteral("text"));
        partners.setMessageId(QStringLiteral("mine"));
        partners.setSendTimeInGmt(100 * unread / 2 + 50);
        partners.setState(MessageState::Sent);
        QVERIFY(theirs.addMessage(partners, false));
        receipt.setFrom(me);
        receipt.setUserId(me);
        theirs.processControlMessage(receipt);
        Chat *chat = theirs.chat(me);
        QVERIFY(chat);
        for (int i = 1; i <= unread; ++i) {
            Message copy;
            QVERIFY(chat->getMessage(QStringLiteral("r%1").arg(i), copy));
            QVERIFY2(copy.state() == MessageState::Seen, qPrintable(copy.messageId()));
        }
        QVERIFY(chat->getMessage(QStringLiteral("mine"), partners));
        QCOMPARE(partners.state(), int(MessageState::Sent));
    }
    Globals::setUserName(me);
}

// A full disk took a received message's record but not its place in the chat (nor the
// chat's bounds), so the server was not told it arrived and delivers it again: it is then
// placed and shown, not taken for a duplicate of what the chat holds.
void tst_ChatManager::aMessageStoredWithoutItsPlaceIsPlacedWhenItComesAgain()
{
    const Message placeless = ChatDisk::message("b", 200);
    {
        ChatManager manager;
        manager.startLoading();
        QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    }
    ChatDisk::writeThenChange(QString(), [&](DataBase &db) { QVERIFY(db.putJsonObject(QStringLiteral("b"), placeless.toDBJson())); });
    ChatManager manager;
    manager.startLoading();
    // Not in the chat yet: the user's own text in this state is placed by its sent report.
    QVERIFY(!manager.hasMessage(Partner, QStringLiteral("b")));
    Heard heard(manager);
    QVERIFY(manager.addMessagePair(placeless));
    QCOMPARE(heard.lines, QStringList{"pair b replies "});
    QCOMPARE(ChatDisk::layout(*manager.chat(Partner)), QStringLiteral("1..2 a b / 200 100"));
    QVERIFY(manager.hasMessage(Partner, QStringLiteral("b")));
    // Placed now, it is a duplicate from here on.
    QVERIFY(!manager.addMessagePair(placeless));
}

void tst_ChatManager::aPlaceWrittenPastTheBoundsIsTheMessagesOnlyPlace_data()
{
    QTest::addColumn<int>("strayPosition");
    QTest::addColumn<qint64>("sendTime");
    QTest::addColumn<QString>("layout");

    QTest::newRow("after the newest") << 2 << qint64(200) << "1..2 a b / 200 100";
    QTest::newRow("before the oldest") << 0 << qint64(50) << "0..1 b a / 100 50";
}

// The user's text got its record and its place, and the process was killed (or the disk
// filled) before the chat's bounds took the place in. Its queue sends it again at the next
// start and, sent, the chat is asked whether it holds it: it does, in that one place, and is
// neither added nor shown a second time.
void tst_ChatManager::aPlaceWrittenPastTheBoundsIsTheMessagesOnlyPlace()
{
    QFETCH(int, strayPosition);
    QFETCH(qint64, sendTime);
    QFETCH(QString, layout);

    const Message sent = ChatDisk::message("b", sendTime, MessageState::Sent, QStringLiteral("me1"));
    {
        ChatManager manager;
        manager.startLoading();
        QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
    }
    ChatDisk::writeThenChange(QString(), [&](DataBase &db) {
        QVERIFY(db.putJsonObject(QStringLiteral("b"), sent.toDBJson()));
        QVERIFY(db.putString(QString::number(strayPosition), QStringLiteral("b")));
    });
    ChatManager manager;
    manager.startLoading();
    QVERIFY(manager.hasMessage(Partner, QStringLiteral("b")));
    Heard heard(manager);
    QVERIFY(!manager.addMessagePair(sent));
    QCOMPARE(heard.lines, QStringList());
    QCOMPARE(ChatDisk::layout(*manager.chat(Partner)), layout);
}

// A seen notice of the partner's marks the user's messages seen down from the one it
// names, passing over a message that failed: it never reached the partner.
void tst_ChatManager::seenNoticesPassOverFailedMessages()
{
    ChatManager manager;
    manager.startLoading();
    const QString me = QStringLiteral("me1");
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100, MessageState::Sent, me), false));
    QVERIFY(manager.addMessage(ChatDisk::message("f", 200, MessageState::Failedsend, me), false));
    QVERIFY(manager.addMessage(ChatDisk::message("c", 300, MessageState::Sent, me), false));
    SeenMessage seen;
    seen.set(Partner, QStringLiteral("c"), {});
    Message notice;
    notice.setContent(seen);
    notice.setFrom(Partner);
    notice.setUserId(Partner);
    Heard lines(manager);
    manager.processControlMessage(notice);
    QCOMPARE(lines.lines, (QStringList{"state p1 c 3", "state p1 a 3"}));
    Message failed;
    QVERIFY(manager.chat(Partner)->getMessage(QStringLiteral("f"), failed));
    QCOMPARE(failed.state(), int(MessageState::Failedsend));
}

void tst_ChatManager::chatWindowResetFetchesTheNewestPageAgain_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("conversationType");
    QTest::addColumn<int>("fetches");

    QTest::newRow("an opened user chat") << true << int(ConversationType::User) << 2;
    QTest::newRow("a chat not opened in this run") << false << int(ConversationType::User) << 0;
    QTest::newRow("a group of the same id") << true << int(ConversationType::Group) << 1;
}

// When a chat window is reset, an opened one-to-one chat fetches its newest page again.
void tst_ChatManager::chatWindowResetFetchesTheNewestPageAgain()
{
    QFETCH(bool, opened);
    QFETCH(int, conversationType);
    QFETCH(int, fetches);

    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    QVERIFY(rig.manager.addMessage(ChatDisk::message("a", 100), false));
    if (opened) {
        rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
        QTRY_COMPARE(rig.heard.lines.size(), 3);   // recipient, stored page, archive page
    }
    Conversation conversation;
    conversation.setId(Partner);
    conversation.setType(conversationType);
    rig.manager.analyzeChatWindowReset(conversation);
    QCOMPARE(rig.fetches.size(), fetches);
}

// The account's sessions are listed and ended through the web API; a session listed
// under either spelling of its key can be ended.
void tst_ChatManager::sessionsAreListedAndEnded()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.web.server.enqueue("/Sessions/List/",
                           ScriptedReply::json({{ApiKeys::ResultCode, 200},
                                                {ApiKeys::Sessions, QJsonArray{QJsonObject{{"Id", "s1"}},
                                                                               QJsonObject{{"ID", "s2"}}}}}));
    rig.web.server.enqueue("/Sessions/Terminate/", ScriptedReply::json({{ApiKeys::ResultCode, 200}}));
    rig.manager.processCommand(CMD_ActiveSessions, QVariant());
    QTRY_COMPARE(rig.heard.lines.size(), 1);
    // Both listed; sessions that were never online have no order among themselves.
    QVERIFY2(QStringList({"sessions s1 s2", "sessions s2 s1"}).contains(rig.heard.lines.at(0)),
             qPrintable(rig.heard.lines.at(0)));

    rig.manager.processCommand(CMD_DeactivateSession, QStringLiteral("s2"));
    QTRY_COMPARE(rig.heard.lines.size(), 2);
    QCOMPARE(rig.heard.lines.at(1), QStringLiteral("ended s2"));
    const QList<RecordedRequest> ended = rig.web.server.requestsTo("/Sessions/Terminate/");
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).json().value(ApiKeys::DeviceId).toString(), QStringLiteral("s2"));
}

void tst_ChatManager::openUserChat_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("heard");

    QTest::newRow("a partner with a chat") << Partner << "select p1";
    QTest::newRow("anyone else") << "x9" << "profile x9";
}

// Opening a user's chat selects the conversation when there is one, else the profile.
void tst_ChatManager::openUserChat()
{
    QFETCH(QString, id);
    QFETCH(QString, heard);

    ChatManager manager;
    manager.startLoading();
    manager.conversationListInitialUserChats({Partner});
    Heard lines(manager);
    manager.processCommand(CMD_OpenUserChat, id);
    QCOMPARE(lines.lines, QStringList{heard});
}

void tst_ChatManager::removedChatsLeaveNothing_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("removed as a simple chat") << true;
    QTest::newRow("its conversation removed") << false;
}

// A removed chat takes its database and its recipient entry with it.
void tst_ChatManager::removedChatsLeaveNothing()
{
    QFETCH(bool, byCommand);

    ChatManager manager;
    manager.startLoading();
    QVERIFY(addToBothPartners(manager));
    if (byCommand)
        QVERIFY(manager.removeSimpleChat(Partner));
    else
        manager.conversationRemoved(Partner);
    QCOMPARE(manager.recipients(), QStringList{Other});
    QVERIFY(!QDir(DataBase::databasePath(Chat::dbName(Partner), true)).exists());
    Message stored;
    QVERIFY(!manager.lastMessage(Partner, stored));
    QVERIFY(!manager.removeSimpleChat(Partner));
}

// The chat list shows the partner with the newest message first.
void tst_ChatManager::recipientsByRecency()
{
    ChatManager manager;
    manager.startLoading();
    manager.conversationListInitialUserChats({QStringLiteral("silent")});
    for (const auto &entry : {qMakePair(QStringLiteral("old"), 100), qMakePair(QStringLiteral("new"), 300),
                              qMakePair(QStringLiteral("mid"), 200)}) {
        Message message = ChatDisk::message(entry.first + "-m", entry.second);
        message.setFrom(entry.first);
        QVERIFY(manager.addMessage(message, false));
    }
    QCOMPARE(manager.recipientsByRecency(), QStringList({"new", "mid", "old", "silent"}));
}

// The server-ordered reset removes every chat database and the partner list, then hands
// on to the next manager of the chain.
void tst_ChatManager::resetRemovesEveryChat()
{
    ChatManager manager;
    manager.startLoading();
    QVERIFY(addToBothPartners(manager));
    QSignalSpy finished(&manager, &AbstractManager::knockFinished);
    manager.knockStart();
    QCOMPARE(finished.size(), 1);
    for (const QString &id : {Partner, Other})
        QVERIFY(!QDir(DataBase::databasePath(Chat::dbName(id), true)).exists());
    QVERIFY(!QDir(DataBase::databasePath(QStringLiteral("chatManagerDB"), true)).exists());
    QVERIFY(manager.recipients().isEmpty());
}

// Conversation records kept here by earlier versions are handed over once and removed;
// the list's request time stays.
void tst_ChatManager::earlierConversationDataIsHandedOverOnce()
{
    {
        DataBase old;
        old.setDBName(QStringLiteral("chatManagerDB"), true);
        QVERIFY(old.putString(QStringLiteral("_conversationIds"), QStringLiteral("c1,c2")));
        QVERIFY(old.putString(QStringLiteral("_conversation_c1"), QStringLiteral("{\"ID\":\"c1\"}")));
        QVERIFY(old.putLongLong(QStringLiteral("conversationListRequestTime"), 1234));
    }
    ChatManager manager;
    const QMap<QString, QString> data = manager.getConversationDBData();
    QCOMPARE(data.value(QStringLiteral("_conversationIds")), QStringLiteral("c1,c2"));
    QCOMPARE(data.value(QStringLiteral("_conversation_c1")), QStringLiteral("{\"ID\":\"c1\"}"));
    QCOMPARE(data.value(QStringLiteral("conversationListRequestTime")), QStringLiteral("1234"));
    QCOMPARE(data.size(), 3);
    QVERIFY(manager.getConversationDBData().isEmpty());
}

void tst_ChatManager::controlsOfAnotherAccountStayInItsChat_data()
{
    QTest::addColumn<Message>("notice");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QString>("stored");   // conditions of a, m (p1's chat) and x (p2's chat)

    const int user = ConversationType::User;
    const int edit = MessageMinorType::EditMessage;
    const int del = MessageMinorType::MessageDeleted;
    const int untag = MessageMinorType::RmForwardTag;
    const QString me = QStringLiteral("me1");
    const QJsonObject editA = EditMessage(QStringLiteral("new"), 500, QStringLiteral("a")).toJson();
    const QJsonObject editM = EditMessage(QStringLiteral("new"), 500, QStringLiteral("m")).toJson();
    const QJsonObject editX = EditMessage(QStringLiteral("new"), 500, QStringLiteral("x")).toJson();
    const QString untouched = QStringLiteral("a4 m4 | x4");

    // The partner names its chat with the user by the user's own name.
    QTest::newRow("partner deletes its own message")
        << control(del, Partner, Partner, deletion(me, user, {"a"})) << QStringList{"deleted in p1 [a]"}
        << "a2 m4 | x4";
    QTest::newRow("partner deletes the user's message")
        << control(del, Partner, Partner, deletion(me, user, {"m"})) << QStringList{} << untouched;
    QTest::newRow("partner's deletion of its own and the user's message is dropped whole")
        << control(del, Partner, Partner, deletion(me, user, {"a", "m"})) << QStringList{} << untouched;
    QTest::newRow("partner names another chat")
        << control(del, Partner, Partner, deletion(Other, user, {"x"})) << QStringList{} << untouched;
    QTest::newRow("partner claims another author")
        << control(del, Partner, Other, deletion(Other, user, {"x", "a"})) << QStringList{"deleted in p1 [a]"}
        << "a2 m4 | x4";
    QTest::newRow("a group's deletion is not a chat's")
        << control(del, Partner, Partner, deletion(me, ConversationType::Group, {"a"})) << QStringList{}
        << untouched;
    QTest::newRow("user deletes the own message")
        << control(del, Partner, me, deletion(Partner, user, {"m"})) << QStringList{"deleted in p1 [m]"}
        << "a4 m2 | x4";
    QTest::newRow("user hides the partner's message from the own view")
        << control(del, Partner, me, deletion(Partner, user, {"a"})) << QStringList{"deleted in p1 [a]"}
        << "a2 m4 | x4";
    QTest::newRow("user deletes the partner's message for the partner too")
        << control(del, Partner, me, deletion(Partner, user, {"a"}, true)) << QStringList{} << untouched;
    QTest::newRow("partner edits its own message") << control(edit, Partner, Partner, editA)
                                                   << QStringList{"edited a"} << "a3 m4 | x4";
    QTest::newRow("partner edits the user's message") << control(edit, Partner, Partner, editM) << QStringList{}
                                                      << untouched;
    QTest::newRow("partner edits a message of another chat")
        << control(edit, Partner, Partner, editX) << QStringList{} << untouched;
    QTest::newRow("partner untags its own message")
        << control(untag, Partner, Partner, forwardTagRemoval(me, "a")) << QStringList{"edited a"} << untouched;
    QTest::newRow("partner untags the user's message")
        << control(untag, Partner, Partner, forwardTagRemoval(me, "m")) << QStringList{} << untouched;
    QTest::newRow("partner untags in another chat")
        << control(untag, Partner, Partner, forwardTagRemoval(Other, "x")) << QStringList{} << untouched;
}

// Another account's deletion, edit or forward-tag removal changes only its own chat with
// the user and only the messages it wrote, whatever chat or author its notice names; the
// user's own devices change the user's messages, and hide any message from the user's own
// view (a deletion for the user alone). A deletion that breaks the rule for one
// message is dropped as a whole, and the messages stay stored, marked deleted.
void tst_ChatManager::controlsOfAnotherAccountStayInItsChat()
{
    QFETCH(Message, notice);
    QFETCH(QStringList, heard);
    QFETCH(QString, stored);
    {
        ChatManager manager;
        manager.startLoading();
        QVERIFY(manager.addMessage(ChatDisk::message("a", 100), false));
        QVERIFY(manager.addMessage(ChatDisk::message("m", 200, 2, QStringLiteral("me1")), false));
        Message theirs = ChatDisk::message("x", 100, 2, Other);
        theirs.setFrom(Other);
        QVERIFY(manager.addMessage(theirs, false));
        Heard lines(manager);
        manager.processControlMessage(notice);
        QCOMPARE(lines.lines, heard);
    }
    QCOMPARE(conditions(Partner, {"a", "m"}) + " | " + conditions(Other, {"x"}), stored);
}

void tst_ChatManager::seenNoticesMarkDownward_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("heard");

    // The chat: a by the user, b by the partner, c by the user.
    QTest::newRow("from the newest named, passing over the partner's own")
        << "p1" << "c" << QStringList{} << QStringList{"state p1 c 3", "state p1 a 3"};
    QTest::newRow("from each listed id") << "p1" << "c" << QStringList{"a", "c"}
                                         << QStringList{"state p1 a 3", "state p1 c 3"};
    QTest::newRow("nothing without the newest named") << "p1" << "" << QStringList{"c"} << QStringList{};
    QTest::newRow("read on another device of the user: only the partner's become seen")
        << "me1" << "c" << QStringList{} << QStringList{"state p1 b 3", "unread p1 0"};
}

// The partner's seen notice marks the user's messages seen down from the newest one it
// names, or from each id it lists; the partner's own messages are passed over, as only the
// user can have seen those. The user's own notice from another device marks the partner's
// messages and brings the chat's unread count here up to date.
void tst_ChatManager::seenNoticesMarkDownward()
{
    QFETCH(QString, author);
    QFETCH(QString, secondary);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, heard);

    ChatManager manager;
    manager.startLoading();
    QVERIFY(manager.addMessage(ChatDisk::message("a", 100, 2, QStringLiteral("me1")), false));
    QVERIFY(manager.addMessage(ChatDisk::message("b", 200, 2), false));
    QVERIFY(manager.addMessage(ChatDisk::message("c", 300, 2, QStringLiteral("me1")), false));
    SeenMessage seen;
    seen.set(Partner, secondary, ids);
    Message notice;
    notice.setContent(seen);
    notice.setFrom(Partner);
    notice.setUserId(author);
    Heard lines(manager);
    manager.processControlMessage(notice);
    QCOMPARE(lines.lines, heard);
}

// An archive page is stored with the archive's fields, also over what the device held, and its deleted
// entries mark the stored messages deleted whoever wrote them (the archive is the
// authority); the whole page goes on to the conversation list and answers the request.
void tst_ChatManager::archivePageIsStoredAndItsDeletionsApply()
{
    {
        ManagerRig rig;
        QVERIFY(rig.web.isReady());
        rig.archive.addMessage(Partner, QStringLiteral("m1"), 1000);
        rig.archive.addMessage(Partner, QStringLiteral("m2"), 2000, true);
        rig.archive.addMessage(Partner, QStringLiteral("m3"), 3000);
        QVERIFY(rig.manager.addMessage(ChatDisk::message("m1", 1000), false));
        QVERIFY(rig.manager.addMessage(ChatDisk::message("m2", 2000), false));
        QSignalSpy handedOn(&rig.manager, &ChatManager::receivedArchiveMessages);
        rig.heard.lines.clear();

        rig.manager.respondGetChatMessages(MessageRequest(Partner, QString(), 30));
        QTRY_COMPARE(handedOn.size(), 1);
        QStringList handed;
        for (const Message &m : handedOn.first().first().value<QList<Message>>())
            handed << m.messageId();
        QCOMPARE(handed, QStringList({"m3", "m1"}));
        QCOMPARE(rig.heard.lines, QStringList({"page p1 db [m2 m1] count 2 more", "deleted in p1 [m2]",
                                               "page p1 archive [m3 m1] count 30"}));
    }
    QCOMPARE(conditions(Partner, {"m1", "m2", "m3"}), QStringLiteral("m14 m22 m34"));
}

void tst_ChatManager::strangersChatsAreLetGoAndComeBackWhole_data()
{
    QTest::addColumn<int>("poolLimit");
    QTest::addColumn<int>("strangers");
    QTest::newRow("the pool's own limit") << ChatDatabasePool::DefaultLimit << 120;
    QTest::newRow("one database open at a time") << 1 << 60;
}

// Every stranger who wrote once kept a chat object with its indexes and cached records for
// the session, 2 KB and more each. A chat whose database the pool closed, and that the view
// has not opened, is let go; asked for again it is made from its store with every message,
// and a stranger's next text is stored once, beside the first.
void tst_ChatManager::strangersChatsAreLetGoAndComeBackWhole()
{
    QFETCH(int, poolLimit);
    QFETCH(int, strangers);
    ChatDatabasePool::instance().setLimit(poolLimit);
    const auto restoreLimit = qScopeGuard([] { ChatDatabasePool::instance().setLimit(ChatDatabasePool::DefaultLimit); });
    ChatManager manager;
    manager.startLoading();
    const auto stranger = [](int i) { return QStringLiteral("s%1").arg(i); };
    const auto textOf = [](int i, const QString &id, qint64 time) {
        Message message = ChatDisk::message(id, time);
        message.setFrom(QStringLiteral("s%1").arg(i));
        message.setUserId(message.from());
        return message;
    };
    const auto write = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (!manager.addMessagePair(textOf(i, QStringLiteral("first%1").arg(i), 100 + i)))
                return false;
        }
        QCoreApplication::processEvents();
        // What the program does once quiet: the stores' write buffers go to their tables.
        LevelDbStore::writeOutBuffers();
        return true;
    };
    QVERIFY(write(0, strangers));
    const double before = double(mallinfo2().uordblks);
    QVERIFY(write(strangers, 3 * strangers));
    const double perStrangerKb = (double(mallinfo2().uordblks) - before) / 1024.0 / (2 * strangers);
    QVERIFY2(perStrangerKb < 1.0, qPrintable(QStringLiteral("%1 KB a stranger").arg(perStrangerKb, 0, 'f', 2)));
    QVERIFY2(manager.liveChatCount() <= poolLimit + 1, qPrintable(QString::number(manager.liveChatCount())));

    for (int i = 0; i < 3 * strangers; i += 7) {
        QVERIFY(manager.addMessage(textOf(i, QStringLiteral("next%1").arg(i), 100000 + i), false));
        QVERIFY(!manager.addMessage(textOf(i, QStringLiteral("next%1").arg(i), 100000 + i), false));
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 3 * strangers; ++i) {
        Chat *chat = manager.chat(stranger(i));
        QVERIFY(chat);
        QStringList ids;
        for (const Message &message : chat->newestMessages(0, 10))
            ids << message.messageId();
        const QString first = QStringLiteral("first%1").arg(i);
        QCOMPARE(ids, i % 7 == 0 ? QStringList({QStringLiteral("next%1").arg(i), first}) : QStringList{first});
        QCOMPARE(manager.unreadCount(stranger(i)), ids.size());
        QCoreApplication::processEvents();
    }
    QCOMPARE(manager.recipients().size(), 3 * strangers);
}

QTEST_GUILESS_MAIN(tst_ChatManager)
#include "tst_chatmanager.moc"
