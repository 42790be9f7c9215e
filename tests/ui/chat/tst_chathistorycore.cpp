#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "kit/CustomScrollArea.h"
#include "kit/LoadingSign.h"
#include "managers/Manager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"
#include "runtime/DataBaseBatch.h"
#include "support/CommandRecorder.h"
#include "support/DesktopOnServers.h"
#include "webapi/ApiProcedure.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "testserver/ChatArchiveTestService.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("bob");
const QString kArchivePartner = QStringLiteral("carol");
// A partner whose chat only the device holds: the archive lacks it.
const QString kStoredPartner = QStringLiteral("dave");
constexpr int kStoredMessages = 75;
// A partner who writes while the user reads.
const QString kWriter = QStringLiteral("erin");
// A partner who writes a burst without waiting for the server between texts.
const QString kBurster = QStringLiteral("frank");
constexpr int kArchiveMessages = 45;
// A partner with a long history on the device, who writes while the user pages back.
const QString kLongPartner = QStringLiteral("gina");
constexpr int kLongChatTexts = 61329;
// An older page of the device's history shows well within this (it is read at once)...
constexpr qint64 kPageShownMs = 3000;
// ... the first after the opening within this: the core marks the whole unread history seen
// before it reads that page (a few seconds for a debug build on a loaded machine).
constexpr qint64 kFirstPageShownMs = 15000;
constexpr int kWaitMs = DesktopOnServers::WaitMs;

// The anchors of the history pages asked for the conversation, in order.
QStringList pageAnchors(const CommandRecorder &recorder, const QString &conversationId)
{
    QStringList anchors;
    for (const QVariant &payload : recorder.payloads(CMD_ChatGetMessages)) {
        const MessageRequest request = payload.value<MessageRequest>();
        if (request.conversationId() == conversationId)
            anchors << request.fromMessageId();
    }
    return anchors;
}

// Stores `count` texts of the partner's, one a minute up to a minute ago, on the core's
// thread, as an earlier run would have left them.
void storeTexts(DesktopOnServers &servers, const QString &partner, int count)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - (count + 1) * 60000LL;
    servers.onCoreThread([&](Manager *manager) {
        for (int i = 0; i < count; ++i) {
            Message message(MessageMajorType::SimpleChat, partner, partner, QStringLiteral("stored %1").arg(i));
            message.setMessageId(partner + QStringLiteral("-%1").arg(i, 2, 10, QLatin1Char('0')));
            message.setSendTimeInGmt(start + i * 60000LL);
            manager->chatManager()->addMessage(message, false);
        }
    });
}

// Writes a chat of `count` texts of the partner's, ten seconds apart up to an hour ago, into
// the chat's store as one long earlier history left it, then has the core take the chat in
// with one newer text; on the core's thread.
void storeLongChat(DesktopOnServers &servers, const QString &partner, int count)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3600000LL - count * 10000LL;
    const auto text = [&](int i) {
        Message message(MessageMajorType::SimpleChat, partner, partner, QStringLiteral("long %1").arg(i));
        message.setMessageId(partner + QStringLiteral("-long-%1").arg(i));
        message.setSendTimeInGmt(start + i * 10000LL);
        return message;
    };
    servers.onCoreThread([&](Manager *manager) {
        {
            DataBase db;
            db.setDBName(Chat::dbName(partner), true);
            DataBaseBatch batch;
            for (int i = 0; i < count; ++i) {
                const Message message = text(i);
                batch.putJsonObject(message.messageId(), message.toDBJson());
                batch.putString(QString::number(i + 1), message.messageId());
                if (i % 5000 == 4999 || i == count - 1) {
                    db.write(batch);
                    batch = DataBaseBatch();
                }
            }
            db.putJsonObject(QStringLiteral("chatData"),
                             {{"maxCounter", count},
                              {"minCounter", 1},
                              {"lastSentTime", double(text(count - 1).sendTimeInGmt())},
                              {"firstSentTime", double(start)}});
            db.putInt(QStringLiteral("chatDbVersion"), Chat::DbVersion);
        }
        manager->chatManager()->addMessage(text(count), false);
    });
}

// The user scrolls to the top of the view for the next older page: how long until older
// messages show and the loading sign is gone, or -1 when that took longer than `limitMs`.
qint64 pageBack(ChatWindow *window, qint64 limitMs)
{
    ChatHistory *history = window->history();
    // Arrivals go in at the bottom: an older page shows as a new oldest message.
    const auto oldest = [history] {
        const QMap<int, ChatMessageContainer *> days = history->dayContainers();
        return days.isEmpty() ? QString() : days.first()->orderedMessageIds().value(0);
    };
    const QString before = oldest();
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    const bool shown = QTest::qWaitFor(
        [&] {
            if (oldest() != before && !history->isPageGoingIn())
                return !window->loadingSign()->isVisible();
            // The user keeps turning the wheel at the top, as one does while "loading" shows.
            bar->setValue(qMin(1, bar->maximum()));
            bar->setValue(0);
            return false;
        },
        int(limitMs));
    return shown ? timer.elapsed() : -1;
}

// The topmost bubble the view shows, and its top in the viewport; null when none is shown.
ChatMessageWidget *firstVisibleBubble(ChatWindow *window, int *top)
{
    const QWidget *viewport = window->history()->scrollArea()->viewport();
    for (ChatMessageContainer *day : window->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : day->orderedBubbles()) {
            const int y = bubble->mapTo(viewport, QPoint(0, 0)).y();
            if (y + bubble->height() > 0) {
                *top = y;
                return bubble;
            }
        }
    }
    return nullptr;
}

// The user turns the wheel up at the top of the view; true once paging has reached the end
// of the history.
bool scrolledToEnd(ChatWindow *window)
{
    QScrollBar *bar = window->history()->scrollArea()->verticalScrollBar();
    bar->setValue(1);
    bar->setValue(0);
    return !window->history()->canFetchMore();
}

} // namespace

// The chat window in the whole program signed in on the private chat server, with the test
// server as web API and chat archive, and a partner's messaging client.
class tst_ChatHistoryCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partnersMessageShowsAndIsSeen();
    void archiveIsPagedToItsEndOnce();
    void windowMadeAgainShowsTheStoredMessages();
    void storedHistoryIsPagedToItsEndWithoutTheArchive();
    void arrivalsLeaveTheHistoryBeingReadInPlace();
    void burstReachesTheOpenChatWhole();
    void olderPagesOfALongChatShowAtOnce();

private:
    DesktopOnServers m_servers;
    std::unique_ptr<ChatArchiveTestService> m_archive;
};

void tst_ChatHistoryCore::initTestCase()
{
    m_archive = std::make_unique<ChatArchiveTestService>(&m_servers.program.rig->server,
                                                         &m_servers.program.rig->service);
    QString error;
    QVERIFY2(m_servers.start({kPeer, kArchivePartner, kStoredPartner, kWriter, kBurster, kLongPartner}, QSize(900, 600), &error),
             qPrintable(error));
}

// The partner writes while the chat is open: the message goes into its day on the board and
// the partner hears that it was seen.
void tst_ChatHistoryCore::partnersMessageShowsAndIsSeen()
{
    ChatWindow *window = m_servers.openChat(kPeer);
    QVERIFY(window);
    const QString id = m_servers.peerSends(kPeer, QStringLiteral("hello from bob"));
    QVERIFY(!id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(id), kWaitMs);
    const Message shown = window->history()->messageWidget(id)->getMessage();
    QCOMPARE(window->history()->containerOf(id),
             window->history()->containerForDay(ChatHistory::dayKey(shown.sendTimeInGmt())));
    QCOMPARE(shown.messageBody(), QStringLiteral("hello from bob"));
    ChatPeer *peer = m_servers.peer(kPeer);
    QTRY_VERIFY_WITH_TIMEOUT(!peer->arrivedOfMinorType(MessageMinorType::Seen).isEmpty(), kWaitMs);
    const SeenMessage seen(peer->arrivedOfMinorType(MessageMinorType::Seen).last());
    QVERIFY(seen.messageIds().contains(id));
}

// Scrolling up through the archive brings every message once; no page is asked for twice
// and none after the archive's end.
void tst_ChatHistoryCore::archiveIsPagedToItsEndOnce()
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - kArchiveMessages * 3600000LL;
    for (int i = 0; i < kArchiveMessages; ++i)
        m_archive->addMessage(kArchivePartner, QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')),
                              start + i * 3600000LL);
    // What the main window hands the core, from the first page on.
    CommandRecorder recorder(m_servers.window());
    ChatWindow *window = m_servers.openChat(kArchivePartner);
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([window] { return scrolledToEnd(window); }, kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(window->history()->shownMessageCount(), kArchiveMessages, kWaitMs);
    const QStringList asked = pageAnchors(recorder, kArchivePartner);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
    for (int i = 0; i < 5; ++i) {
        window->history()->pagingGuard()->stop();
        scrolledToEnd(window);
    }
    QCOMPARE(pageAnchors(recorder, kArchivePartner), asked);
    QVERIFY(window->history()->isMessageShown(QStringLiteral("h00")));
}

// A chat whose window is made again in the same run (its first released, as the open-window
// limit releases it) shows what the device holds at once, though the archive lacks the chat.
void tst_ChatHistoryCore::windowMadeAgainShowsTheStoredMessages()
{
    const QStringList ids{m_servers.peerSends(kPeer, QStringLiteral("kept 1")),
                          m_servers.peerSends(kPeer, QStringLiteral("kept 2"))};
    QVERIFY(!ids.contains(QString()));
    ChatWindow *first = m_servers.openChat(kPeer);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(
        first->history()->isMessageShown(ids.first()) && first->history()->isMessageShown(ids.last()), kWaitMs);
    // Another chat goes on screen, and the first one's window is given up.
    QVERIFY(m_servers.openChat(kArchivePartner));
    ChatWidget *entry = m_servers.tab()->chatWidget(kPeer);
    QVERIFY(entry && entry->hasChatWindow());
    entry->releaseChatWindow();
    QVERIFY(!entry->hasChatWindow());
    ChatWindow *again = m_servers.openChat(kPeer);
    QVERIFY(again);
    QTRY_VERIFY_WITH_TIMEOUT(
        again->history()->isMessageShown(ids.first()) && again->history()->isMessageShown(ids.last()), kWaitMs);
}

// A chat the archive lacks (the service's or the device's history before it) is scrolled
// back through every message the device stored, each once, and paging ends at the oldest.
void tst_ChatHistoryCore::storedHistoryIsPagedToItsEndWithoutTheArchive()
{
    storeTexts(m_servers, kStoredPartner, kStoredMessages);
    CommandRecorder recorder(m_servers.window());
    ChatWindow *window = m_servers.openChat(kStoredPartner);
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([window] { return scrolledToEnd(window); }, kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(window->history()->shownMessageCount(), kStoredMessages, kWaitMs);
    QVERIFY(window->history()->isMessageShown(kStoredPartner + QStringLiteral("-00")));
    const QStringList asked = pageAnchors(recorder, kStoredPartner);
    QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
}

// Reading older messages, the line being read stays where it is whatever arrives: the
// topmost bubble in view keeps its place while the partner's texts go in below. Back at the
// bottom, the view follows the next text to the end.
void tst_ChatHistoryCore::arrivalsLeaveTheHistoryBeingReadInPlace()
{
    storeTexts(m_servers, kWriter, 40);
    ChatWindow *window = m_servers.openChat(kWriter);
    QVERIFY(window);
    QScrollBar *bar = window->history()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->shownMessageCount() >= 30 && !window->loadingSign()->isVisible(),
                             kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 2 * window->history()->scrollArea()->viewport()->height(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), kWaitMs);
    // A screen up from the bottom, well inside the history.
    bar->setValue(bar->maximum() - window->history()->scrollArea()->viewport()->height());
    int readTop = 0;
    ChatMessageWidget *read = firstVisibleBubble(window, &readTop);
    QVERIFY(read);
    const QString readId = read->getMessage().messageId();
    for (int i = 0; i < 3; ++i) {
        const QString id = m_servers.peerSends(kWriter, QStringLiteral("while you read %1").arg(i));
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(id), kWaitMs);
        QCoreApplication::processEvents();
        int top = 0;
        ChatMessageWidget *first = firstVisibleBubble(window, &top);
        QVERIFY(first);
        QCOMPARE(first->getMessage().messageId(), readId);
        QCOMPARE(top, readTop);
    }

    bar->setValue(bar->maximum());
    const QString last = m_servers.peerSends(kWriter, QStringLiteral("and one at the end"));
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(last), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), kWaitMs);
    const QWidget *viewport = window->history()->scrollArea()->viewport();
    const ChatMessageWidget *newest = window->history()->messageWidget(last);
    QVERIFY(newest);
    QVERIFY(newest->mapTo(viewport, QPoint(0, newest->height())).y() <= viewport->height());
}

// A burst from the partner, each text written without waiting for the server, reaches the
// open chat whole through the real program: every text once, the newest in view, and only
// the bubbles near the view made.
void tst_ChatHistoryCore::burstReachesTheOpenChatWhole()
{
    const QString first = m_servers.peerSends(kBurster, QStringLiteral("a burst follows"));
    ChatWindow *window = m_servers.openChat(kBurster);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(first), kWaitMs);
    constexpr int kBurst = 400;
    KelvaniXMPPClient &client = m_servers.peer(kBurster)->client;
    QString last;
    for (int i = 0; i < kBurst; ++i) {
        Message message(MessageMajorType::SimpleChat, kBurster, QString(), QStringLiteral("burst %1").arg(i));
        message.setFrom(m_servers.user());
        message.generateMessageId();
        message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
        QVERIFY(client.sendPacket(KelvaniXMPPMessage(message, QString())));
        last = message.messageId();
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->isMessageShown(last), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->history()->shownMessageCount(), kBurst + 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->history()->visibleMessageIds().contains(last), kWaitMs);
    QVERIFY2(window->history()->liveBubbleCount() < kBurst / 4,
             qPrintable(QString::number(window->history()->liveBubbleCount())));
}

// A long history on the device (61,329 texts, unread) is paged back as fast as a short one:
// each older page the user scrolls to shows at once, the first one too, while the partner
// writes, and again after the view at the bottom dropped its oldest messages for arrivals
// and paging starts over from the oldest it kept. None waits on the archive, out of reach.
void tst_ChatHistoryCore::olderPagesOfALongChatShowAtOnce()
{
    // The archive is out of reach: asked, it never answers (the core gives up on it only
    // after its time-out), so whatever waits for it stalls.
    TestHttpServer &server = m_servers.program.rig->server;
    ScriptedReply silent;
    silent.kind = ScriptedReply::Kind::Silence;
    server.setRoute(QByteArray("/") + ApiProcedure::urlPath(ApiProcedure::UserChatArchive).toLatin1(), silent);
    storeLongChat(m_servers, kLongPartner, kLongChatTexts);
    ChatWindow *window = m_servers.openChat(kLongPartner);
    QVERIFY(window);
    ChatHistory *history = window->history();
    QScrollBar *bar = history->scrollArea()->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT(history->shownMessageCount() >= 20, kWaitMs);
    QList<qint64> times;
    const auto pageBackWhileWriting = [&](int pages, const QString &phase) {
        for (int page = 0; page < pages; ++page) {
            if (page % 3 == 1)
                QVERIFY(!m_servers.peerSends(kLongPartner, phase + QStringLiteral(" %1").arg(page)).isEmpty());
            const qint64 took = pageBack(window, 2 * kWaitMs);
            times << took;
            QVERIFY2(took >= 0 && took < (times.size() == 1 ? kFirstPageShownMs : kPageShownMs),
                     qPrintable(QStringLiteral("%1 page %2 took %3 ms (shown %4)")
                                    .arg(phase).arg(page).arg(took).arg(history->shownMessageCount())));
        }
    };
    // Up past the count a view at the bottom keeps.
    const int pagesToTrim = ChatHistory::kMaxShownAtBottom / ChatManager::PageSize + 2;
    pageBackWhileWriting(pagesToTrim, QStringLiteral("reading"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(history->shownMessageCount() > ChatHistory::kMaxShownAtBottom);

    // Back at the bottom, texts that come together have the view drop its oldest messages.
    bar->setValue(bar->maximum());
    KelvaniXMPPClient &client = m_servers.peer(kLongPartner)->client;
    constexpr int kBurst = 5;
    for (int round = 0; round < 10 && history->shownMessageCount() > ChatHistory::kKeptAtBottom + 2 * kBurst;
         ++round) {
        QString last;
        for (int i = 0; i < kBurst; ++i) {
            Message message(MessageMajorType::SimpleChat, kLongPartner, QString(),
                            QStringLiteral("back at the bottom %1 %2").arg(round).arg(i));
            message.setFrom(m_servers.user());
            message.generateMessageId();
            message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
            QVERIFY(client.sendPacket(KelvaniXMPPMessage(message, QString())));
            last = message.messageId();
        }
        QTRY_VERIFY_WITH_TIMEOUT(history->isMessageShown(last), kWaitMs);
    }
    const int kept = history->shownMessageCount();
    QVERIFY2(kept <= ChatHistory::kKeptAtBottom + 2 * kBurst, qPrintable(QString::number(kept)));

    pageBackWhileWriting(10, QStringLiteral("after the drop"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(history->shownMessageCount() >= kept + 10 * ChatManager::PageSize);
    // The archive in reach again for what may follow.
    m_archive = std::make_unique<ChatArchiveTestService>(&server, &m_servers.program.rig->service);
    const qint64 firstPage = times.first();
    std::sort(times.begin(), times.end());
    qInfo("%d older pages: the first %lld ms, median %lld ms, slowest %lld ms", int(times.size()), firstPage,
          times.at(times.size() / 2), times.last());
}

QTEST_MAIN(tst_ChatHistoryCore)
#include "tst_chathistorycore.moc"
