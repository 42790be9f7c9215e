#include "BoardFixture.h"
#include "bubbles/ChatMessageWidget.h"
#include "bubbles/ReplyMessageOutLine.h"
#include "kit/DoubleStateTextBrowser.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/MessageBoard.h"
#include "kit/CustomScrollArea.h"
#include "kit/DateConverter.h"
#include "kit/DoubleStateLabel.h"
#include "kit/FlatTextArea.h"
#include "kit/FlatTextView.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/ThemeHandler.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LVReply.h"
#include "model/command/LVRequest.h"
#include "model/command/LikePair.h"
#include "model/conversation/MessageRequest.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/MemberRole.h"
#include "model/entity/Members.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString kMe = QStringLiteral("me");
const QString kChat = QStringLiteral("u1");
const QSize kWindowSize(480, 600);

qint64 localTime(const QDate &date, int hour, int minute = 0, int msec = 0)
{
    return QDateTime(date, QTime(hour, minute, 0, msec), Qt::LocalTime).toMSecsSinceEpoch();
}

Message text(const QString &chatId, const QString &id, qint64 sendTime, const QString &userId = QStringLiteral("u1"),
             int majorType = MessageMajorType::SimpleChat)
{
    Message message = UiRecords::textMessage(chatId, id, QStringLiteral("text ") + id, sendTime);
    message.setUserId(userId);
    message.setMajorType(majorType);
    return message;
}

MessageReply page(const QString &chatId, const QList<Message> &messages, bool fromArchive = true,
                  bool more = true)
{
    MessageReply reply = UiRecords::messageReply(chatId, messages);
    reply.setFromArchive(fromArchive);
    reply.setMoreMessagesExist(more);
    return reply;
}

// An older page of twenty messages the day before `day`, asked for from `anchor`.
MessageReply olderPage(const QDate &day, const QString &anchor)
{
    QList<Message> older;
    for (int i = 0; i < 20; ++i)
        older.append(text(kChat, QStringLiteral("o%1").arg(i), localTime(day.addDays(-1), 20, -i + 30)));
    MessageReply reply = page(kChat, older);
    reply.setFromMessageId(anchor);
    return reply;
}

ChatWidgetData rowOf(const QString &id, int type, int role = MemberRole::Member)
{
    ChatWidgetData data = UiRecords::row(id, type);
    if (type == ConversationType::Channel) {
        ChannelInfo channel = data.channelInfo();
        channel.setMyRole(MemberRole::Type(role));
        data.setChannelInfo(channel);
    }
    return data;
}

// The containers in the order the board shows them, each as its day key.
QList<int> shownDays(const ChatWindow &window)
{
    QList<int> days;
    for (int i = 0; i < window.history()->containerLayout()->count(); ++i) {
        auto *container = qobject_cast<ChatMessageContainer *>(window.history()->containerLayout()->itemAt(i)->widget());
        if (container)
            days.append(int(QDate(2014, 1, 1).daysTo(container->date())));
    }
    return days;
}

QStringList shownIds(const ChatMessageContainer *container)
{
    QStringList ids;
    const QList<ChatMessageWidget *> bubbles = container->orderedBubbles();
    for (int i = 0; i < bubbles.size(); ++i) {
        // The layout and the kept order agree.
        if (container->layout()->itemAt(i)->widget() != bubbles.at(i))
            return {QStringLiteral("layout out of order")};
        ids.append(bubbles.at(i)->getMessage().messageId());
    }
    return ids;
}

// Channel posts, one a minute from noon on, as the channel "n1" sends them.
QList<Message> posts(int count, const QString &channelId = QStringLiteral("n1"))
{
    QList<Message> list;
    for (int i = 0; i < count; ++i)
        list.append(text(channelId, QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                         localTime(QDate(2026, 3, 10), 12, i), channelId, MessageMajorType::ChannelChat));
    return list;
}

QStringList sortedKeys(const QHash<QString, QString> &map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

// A settable clock of whole seconds for the visibility analysis.
struct SecondsClock
{
    qint64 now = 2000000000;
    std::function<qint64()> function()
    {
        return [this] { return now; };
    }
};

// A chat window bound and shown at a fixed size, as the content panel shows it.
struct ShownWindow
{
    explicit ShownWindow(const ChatWidgetData &data = rowOf(kChat, ConversationType::User))
    {
        window.resize(kWindowSize);
        window.setChatWidgetData(data);
        window.show();
    }
    // Active, with the pages laid out and the analysis left to the test.
    bool activate(SecondsClock &clock)
    {
        window.history()->setSecondsClock(clock.function());
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        settle();
        return true;
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window.history()->visibilityTimer()->stop();
        window.history()->pagingGuard()->stop();
    }
    void analyse()
    {
        window.history()->startWidgetsVisibilityAnalysis();
        window.history()->visibilityTimer()->stop();
    }
    ChatWindow window;
};

// `count` texts of the chat from 13:00 on the test day, a second apart, named from `prefix`.
QList<Message> burst(int count, const QString &prefix)
{
    QList<Message> texts;
    for (int i = 0; i < count; ++i)
        texts.append(text(kChat, prefix + QString::number(i), localTime(QDate(2026, 3, 10), 13) + i * 1000));
    return texts;
}

// The newest page of twenty shown, the view at the bottom.
void showNewestPage(ShownWindow &shown)
{
    QList<Message> newest;
    for (int i = 0; i < 20; ++i)
        newest.append(text(kChat, QStringLiteral("n%1").arg(i), localTime(QDate(2026, 3, 10), 12, 20 - i)));
    shown.window.history()->addMessageList(page(kChat, newest));
    shown.settle();
}

bool isInView(ChatWindow &window, const QString &id)
{
    return window.history()->visibleMessageIds().contains(id);
}

} // namespace

class tst_ChatHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dayKeyCountsFromOrigin_data();
    void dayKeyCountsFromOrigin();
    void pageFillsDaysInOrder();
    void windowRefusesForeignAndDeleted();
    void shownMessageUpdatesOrMoves();
    void equalTimesKeepTheChatsOrder_data();
    void equalTimesKeepTheChatsOrder();
    void forwardedBubbleAsksOriginOnce();
    void removalsEmptyTheirDays();
    void dateLabelFollowsLanguageAndPins();
    void dateLabelStaysAboveNewBubbles();
    void firstPageByKind_data();
    void firstPageByKind();
    void pagingStopsAtTheEnd_data();
    void pagingStopsAtTheEnd();
    void lateNewestPageLeavesTheAnchor_data();
    void lateNewestPageLeavesTheAnchor();
    void pageAnsweredInsideTheGuardLeadsOn();
    void resetStartsPagingOver();
    void pagesAboveLeaveTheViewInPlace();
    void changesBelowLeaveTheViewInPlace_data();
    void changesBelowLeaveTheViewInPlace();
    void arrivalsInABatchGoInTogether();
    void floodAtTheBottomKeepsTheNewest();
    void floodWhileReadingLeavesTheViewInPlace();
    void pageAboveKeepsLoadedWidths();
    void releasedBubblesComeBackAsTheyWere_data();
    void releasedBubblesComeBackAsTheyWere();
    void releasedBubbleShowsNewsOfItsTime_data();
    void releasedBubbleShowsNewsOfItsTime();
    void olderPageGoesInByTurns();
    void quoteShowsItsMessageWhenItComes_data();
    void quoteShowsItsMessageWhenItComes();
    void newsWhilePageGoesIn_data();
    void newsWhilePageGoesIn();
    void liveNewsReachShownBubbles();
    void sendersAskedOncePerWindow();
    void viewsReportedOncePerMinute();
    void viewsNotReportedWithinASecond();
    void likeViewMapByKind();
    void countsAskedTenAtATime();
    void seenOnlyInActiveWindow();
    void screenshotsMatchReferences();
};

void tst_ChatHistory::initTestCase()
{
    Globals::setUserName(kMe);
    ThemeHandler::instance();
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

void tst_ChatHistory::dayKeyCountsFromOrigin_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("key");
    QTest::newRow("origin") << QDate(2014, 1, 1) << 0;
    QTest::newRow("next day") << QDate(2014, 1, 2) << 1;
    QTest::newRow("day before") << QDate(2013, 12, 31) << -1;
    QTest::newRow("leap year") << QDate(2017, 1, 1) << 1096;
}

// Both ends of the local day fall on the same key.
void tst_ChatHistory::dayKeyCountsFromOrigin()
{
    QFETCH(QDate, date);
    QFETCH(int, key);
    QCOMPARE(ChatHistory::dayKey(localTime(date, 0)), key);
    QCOMPARE(ChatHistory::dayKey(localTime(date, 23, 59, 999)), key);
}

// A page spanning three days, in no order, with equal send times and a pin notice: three
// containers in date order, each day by send time; of a page's equal times the one listed
// later is the older (a page lists the newest first).
void tst_ChatHistory::pageFillsDaysInOrder()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    Message pin = text(kChat, QStringLiteral("pin"), localTime(day, 9));
    pin.setMajorType(MessageMajorType::ControlMessage);
    pin.setMinorType(MessageMinorType::ChangeConvPinnedMsg);
    const QList<Message> messages = {
        text(kChat, QStringLiteral("c2"), localTime(day.addDays(1), 18)),
        text(kChat, QStringLiteral("a2"), localTime(day.addDays(-1), 10)),
        pin,
        text(kChat, QStringLiteral("b3"), localTime(day, 12)),
        text(kChat, QStringLiteral("b1"), localTime(day, 8)),
        text(kChat, QStringLiteral("b2"), localTime(day, 12)),
        text(kChat, QStringLiteral("a1"), localTime(day.addDays(-1), 0)),
        text(kChat, QStringLiteral("c1"), localTime(day.addDays(1), 7)),
    };
    QSignalSpy seen(&window, &ChatWindow::seenRequest);
    history.addMessageList(page(kChat, messages));

    const int key = ChatHistory::dayKey(localTime(day, 12));
    QCOMPARE(shownDays(window), (QList<int>{key - 1, key, key + 1}));
    QCOMPARE(shownIds(history.containerForDay(key - 1)), (QStringList{"a1", "a2"}));
    QCOMPARE(shownIds(history.containerForDay(key)), (QStringList{"b1", "b2", "b3"}));
    QCOMPARE(shownIds(history.containerForDay(key + 1)), (QStringList{"c1", "c2"}));
    QCOMPARE(history.shownMessageCount(), 7);
    QVERIFY(!history.isMessageShown(QStringLiteral("pin")));
    QCOMPARE(seen.count(), 1);

    // A later page of an older day goes above the others; a new message of a new day below.
    history.addNewMessage(text(kChat, QStringLiteral("d1"), localTime(day.addDays(5), 1)));
    history.addMessageList(page(kChat, {text(kChat, QStringLiteral("z1"), localTime(day.addDays(-30), 1))}));
    QCOMPARE(shownDays(window), (QList<int>{key - 30, key - 1, key, key + 1, key + 5}));
    // The bottom spacer stays the last item.
    QCOMPARE(window.history()->containerLayout()->itemAt(window.history()->containerLayout()->count() - 1)->widget(), nullptr);
}

// Messages of another conversation and deleted ones are not shown and leave both maps alone.
void tst_ChatHistory::windowRefusesForeignAndDeleted()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const qint64 t = localTime(QDate(2026, 3, 10), 12);
    Message deleted = text(kChat, QStringLiteral("x"), t);
    deleted.setCondition(MessageCondition::Deleted);
    QVERIFY(!history.insertMessage(text(QStringLiteral("u2"), QStringLiteral("y"), t), false, Message()));
    QVERIFY(!history.insertMessage(deleted, false, Message()));
    QVERIFY(history.dayContainers().isEmpty());
    QCOMPARE(history.shownMessageCount(), 0);
    QVERIFY(history.insertMessage(text(kChat, QStringLiteral("ok"), t), false, Message()));
    QCOMPARE(history.dayContainers().size(), 1);
}

void tst_ChatHistory::equalTimesKeepTheChatsOrder_data()
{
    // Each step: "page", "older" (a page asked for from the anchor) or "new", then its ids,
    // every message sent in the same millisecond.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a page lists the newest first")
        << QStringList{"page x4 x3 x2 x1"} << QStringList{"x1", "x2", "x3", "x4"};
    QTest::newRow("an older page goes above what is shown")
        << QStringList{"page b2 b1", "older a2 a1"} << QStringList{"a1", "a2", "b1", "b2"};
    QTest::newRow("new messages follow in the order they came")
        << QStringList{"page a1", "new b1", "new b2", "new b3"} << QStringList{"a1", "b1", "b2", "b3"};
    QTest::newRow("a new message that came before the page stays below it")
        << QStringList{"new n1", "page m2 m1"} << QStringList{"m1", "m2", "n1"};
    QTest::newRow("a page again leaves the order as it is")
        << QStringList{"page c2 c1", "new c3", "page c3 c2 c1"} << QStringList{"c1", "c2", "c3"};
}

// Messages sent within one millisecond show in the order the chat holds them: a burst
// received at once, texts queued during an outage and stamped as they drain. A page lists
// the newest first and an older page holds older messages; a new message is the newest.
void tst_ChatHistory::equalTimesKeepTheChatsOrder()
{
    QFETCH(QStringList, steps);
    ShownWindow shown;
    ChatHistory &history = *shown.window.history();
    const qint64 t = localTime(QDate(2026, 3, 10), 12, 0, 7);
    QString anchor;
    for (const QString &step : qAsConst(steps)) {
        QStringList ids = step.split(QLatin1Char(' '));
        const QString kind = ids.takeFirst();
        QList<Message> messages;
        for (const QString &id : qAsConst(ids))
            messages.append(text(kChat, id, t));
        if (kind == QLatin1String("new")) {
            history.addNewMessage(messages.constFirst());
            continue;
        }
        MessageReply reply = page(kChat, messages);
        if (kind == QLatin1String("older"))
            reply.setFromMessageId(anchor);
        history.addMessageList(reply);
        history.finishPendingPages();
        anchor = ids.last();
    }
    QTEST(shownIds(history.containerForDay(ChatHistory::dayKey(t))), "shown");
}

// The same id again: updated in place with the same time, moved within its day with a later
// one, moved to its new day (and its old, now empty, day removed) with another date.
void tst_ChatHistory::shownMessageUpdatesOrMoves()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    const int key = ChatHistory::dayKey(localTime(day, 12));
    history.addMessageList(page(kChat, {text(kChat, QStringLiteral("m1"), localTime(day, 8)),
                                       text(kChat, QStringLiteral("m2"), localTime(day, 9)),
                                       text(kChat, QStringLiteral("n1"), localTime(day.addDays(1), 9))}));
    ChatMessageWidget *bubble = history.messageWidget(QStringLiteral("m1"));
    QVERIFY(bubble);

    Message edited = text(kChat, QStringLiteral("m1"), localTime(day, 8));
    edited.setMessageBody(QStringLiteral("edited"));
    edited.setCondition(MessageCondition::Edited);
    history.addNewMessage(edited);
    QCOMPARE(history.messageWidget(QStringLiteral("m1")), bubble);
    QCOMPARE(bubble->getMessage().messageBody(), QStringLiteral("edited"));
    QVERIFY(!bubble->editedLabel()->isHidden());
    edited.setCondition(MessageCondition::Normal);
    history.addNewMessage(edited);
    QVERIFY(bubble->editedLabel()->isHidden());

    history.addNewMessage(text(kChat, QStringLiteral("m1"), localTime(day, 10)));
    QCOMPARE(history.messageWidget(QStringLiteral("m1")), bubble);
    QCOMPARE(shownIds(history.containerForDay(key)), (QStringList{"m2", "m1"}));

    history.addNewMessage(text(kChat, QStringLiteral("n1"), localTime(day, 11)));
    QCOMPARE(shownIds(history.containerForDay(key)), (QStringList{"m2", "m1", "n1"}));
    QVERIFY(!history.containerForDay(key + 1));
    QCOMPARE(shownDays(window), QList<int>{key});
    QCOMPARE(history.shownMessageCount(), 3);
}

// The origin of a forward is asked for once, when its bubble is made.
void tst_ChatHistory::forwardedBubbleAsksOriginOnce()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    CommandRecorder recorder(&window);
    Message forward = text(kChat, QStringLiteral("f1"), localTime(QDate(2026, 3, 10), 12));
    forward.setForwardGroupType(ConversationType::Channel);
    forward.setForwardMessageId(QStringLiteral("src"));
    forward.setForwardUserId(QStringLiteral("news"));
    window.history()->addNewMessage(forward);
    window.history()->addNewMessage(forward);
    window.history()->addNewMessage(text(kChat, QStringLiteral("plain"), localTime(QDate(2026, 3, 10), 13)));
    QCOMPARE(recorder.count(CMD_ForwardInfo), 1);
    const MessageForwardInfo info = recorder.last<MessageForwardInfo>(CMD_ForwardInfo);
    QCOMPARE(info.chatId(), kChat);
    QCOMPARE(info.messageId(), QStringLiteral("f1"));
    QCOMPARE(info.forwardMessageId(), QStringLiteral("src"));
    QCOMPARE(info.forwardGroupType(), int(ConversationType::Channel));
}

// Deleting a day's last message removes its day; a clear at t removes what was sent at t and
// keeps what was sent a millisecond later; later news about a removed id finds nothing.
void tst_ChatHistory::removalsEmptyTheirDays()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    const qint64 t = localTime(day, 12);
    const int key = ChatHistory::dayKey(t);
    history.addMessageList(page(kChat, {text(kChat, QStringLiteral("old"), localTime(day.addDays(-1), 12)),
                                       text(kChat, QStringLiteral("at"), t),
                                       text(kChat, QStringLiteral("after"), t + 1)}));
    QCOMPARE(history.dayContainers().size(), 2);

    Message notice = text(kChat, QStringLiteral("del"), t + 5);
    MessageDeletedMessage deleted;
    deleted.setConversationId(kChat);
    deleted.setConversationType(ConversationType::User);
    deleted.addMessageId(QStringLiteral("old"));
    notice.setContent(deleted);
    history.removeDeletedMessage(notice);
    QCOMPARE(shownDays(window), QList<int>{key});

    ConversationClearedMessage cleared;
    cleared.setClearTimestamp(t);
    history.clearConversationHistory(cleared);
    QCOMPARE(shownIds(history.containerForDay(key)), QStringList{"after"});
    QVERIFY(!history.isMessageShown(QStringLiteral("at")));
    history.changeMessageState(QStringLiteral("at"), MessageState::Seen);
    QVERIFY(!history.isMessageShown(QStringLiteral("at")));

    history.removeMessages({QStringLiteral("after")});
    QVERIFY(history.dayContainers().isEmpty());
    QCOMPARE(shownDays(window), QList<int>{});
}

// The label shows the day in the interface's calendar and sticks under the header while its
// day is on screen, never closer than 5 px to the container's edges.
void tst_ChatHistory::dateLabelFollowsLanguageAndPins()
{
    const QDate date(2026, 3, 10);
    DateConverter::setClock([] { return QDateTime(QDate(2026, 3, 20), QTime(12, 0)).toMSecsSinceEpoch(); });
    QWidget host;
    host.resize(400, 800);
    ChatMessageContainer container(&host);
    container.setDate(date);
    QCOMPARE(container.dateLabel()->text(), DateConverter::gregorianDayText(date));
    container.setGeometry(0, 100, 400, 300);
    host.show();
    const int labelHeight = container.dateLabel()->height();

    container.placeDateLabel(host.mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(container.dateLabel()->y(), 5);
    QCOMPARE(container.dateLabel()->x(), (400 - container.dateLabel()->width()) / 2);
    container.placeDateLabel(host.mapToGlobal(QPoint(0, 250)).y());
    QCOMPARE(container.dateLabel()->y(), 150);
    container.placeDateLabel(host.mapToGlobal(QPoint(0, 399)).y());
    QCOMPARE(container.dateLabel()->y(), 300 - labelHeight - 5);

    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kDefaultWord);
    LanguageManager::instance()->initLanguage();
    ChatMessageContainer persian(&host);
    persian.setDate(date);
    QCOMPARE(persian.dateLabel()->text(), DateConverter::jalaliDayText(date));
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    DateConverter::setClock({});
}

// The floating date label stays above the day's bubbles, those that come after it was placed
// too: a bubble made under it (an earlier message, a picture arriving) is drawn below the
// label, which a tall or wide bubble otherwise covered until the next scroll.
void tst_ChatHistory::dateLabelStaysAboveNewBubbles()
{
    const QDate date(2026, 3, 10);
    QWidget host;
    host.resize(400, 800);
    ChatMessageContainer container(&host);
    container.setDate(date);
    container.setGeometry(0, 0, 400, 700);
    for (int i = 0; i < 3; ++i)
        QVERIFY(container.insertMessage(text(kChat, QString::number(i), localTime(date, 12, i)), false, Message()));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    container.placeDateLabel(host.mapToGlobal(QPoint(0, 150)).y());
    const QPoint chip = container.dateLabel()->geometry().center();
    QCOMPARE(container.childAt(chip), static_cast<QWidget *>(container.dateLabel()));

    // An earlier message, tall enough to reach under the label once the day is laid out.
    Message earlier = text(kChat, QStringLiteral("earlier"), localTime(date, 11));
    earlier.setMessageBody(QStringLiteral("a long line of words ").repeated(30));
    QVERIFY(container.insertMessage(earlier, false, Message()));
    container.layout()->activate();
    QWidget *bubble = container.messageWidget(QStringLiteral("earlier"));
    QVERIFY(bubble && bubble->geometry().contains(chip));
    QCOMPARE(container.childAt(chip), static_cast<QWidget *>(container.dateLabel()));
}

void tst_ChatHistory::firstPageByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("requestType");
    QTest::newRow("user") << int(ConversationType::User) << int(CMD_ChatGetMessages) << 1;
    QTest::newRow("group") << int(ConversationType::Group) << int(CMD_GetMessages) << 2;
    QTest::newRow("channel") << int(ConversationType::Channel) << int(CMD_ChannelGetMessages) << 3;
    QTest::newRow("bot") << int(ConversationType::Bot) << int(CMD_GetMessages) << 7;
}

// Opening asks for the newest 20 messages with the request of the conversation's kind.
void tst_ChatHistory::firstPageByKind()
{
    QFETCH(int, type);
    QFETCH(int, command);
    QFETCH(int, requestType);
    ChatWindow window;
    ChatHistory &history = *window.history();
    window.resize(kWindowSize);
    window.setChatWidgetData(rowOf(QStringLiteral("c1"), type));
    CommandRecorder recorder(&window);
    window.showChatWindow(true);
    // Scrolling while the page is awaited asks for it no second time.
    history.analyzeFetchingMessages();
    QCOMPARE(recorder.count(Command(command)), 1);
    const MessageRequest request = recorder.last<MessageRequest>(Command(command));
    QCOMPARE(request.type(), requestType);
    QCOMPARE(request.conversationId(), QStringLiteral("c1"));
    QCOMPARE(request.count(), ChatHistory::kPageSize);
    QCOMPARE(request.fromMessageId(), QString());
}

void tst_ChatHistory::pagingStopsAtTheEnd_data()
{
    QTest::addColumn<bool>("fromArchive");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("loading");
    QTest::newRow("early local answer") << false << true << 3 << QStringLiteral("m2") << true;
    QTest::newRow("archive is exhausted") << true << false << 3 << ChatHistory::kNoMoreMessages << false;
    QTest::newRow("empty page says more") << true << true << 0 << ChatHistory::kNoMoreMessages << false;
}

// After an answer that ends the history no scroll asks again; an early local answer (the
// device's newest page) anchors paging at its oldest, so that older pages, read from the
// device too, never wait for the archive's answer (which may be long in coming, or never come).
void tst_ChatHistory::pagingStopsAtTheEnd()
{
    QFETCH(bool, fromArchive);
    QFETCH(bool, more);
    QFETCH(int, messages);
    QFETCH(QString, anchor);
    QFETCH(bool, loading);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    CommandRecorder recorder(&window);
    window.showChatWindow(true);
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    history.pagingGuard()->stop();
    QList<Message> list;
    for (int i = 0; i < messages; ++i)
        list.append(text(kChat, QStringLiteral("m%1").arg(i), localTime(QDate(2026, 3, 10), 12 - i)));
    recorder.clear();
    history.addMessageList(page(kChat, list, fromArchive, more));
    QCOMPARE(history.lastFetchedMessageId(), anchor);
    QCOMPARE(window.loadingSign()->isVisible(), loading);
    if (!fromArchive) {
        // The board cannot scroll yet: the next older page is asked for at once.
        QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
        QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), anchor);
        return;
    }
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 0);
    history.pagingGuard()->stop();
    window.history()->scrollArea()->verticalScrollBar()->setValue(0);
    history.analyzeFetchingMessages();
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 0);
}

void tst_ChatHistory::lateNewestPageLeavesTheAnchor_data()
{
    QTest::addColumn<bool>("news");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("nothing new") << false << QStringLiteral("o19");
    QTest::newRow("a message missed while away") << true << QStringLiteral("m2");
}

// The archive's copy of the newest page, come after older pages went in, leaves the anchor at
// the oldest shown: moved back, the view would ask again for every page it already shows.
// Only when it brings a message the board lacked may there be a gap below the anchor, and
// paging goes on from the page's oldest.
void tst_ChatHistory::lateNewestPageLeavesTheAnchor()
{
    QFETCH(bool, news);
    QFETCH(QString, anchor);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    window.showChatWindow(true);
    const QDate day(2026, 3, 10);
    QList<Message> newest;
    for (int i = 0; i < 3; ++i)
        newest.append(text(kChat, QStringLiteral("m%1").arg(i), localTime(day, 12 - i)));
    history.addMessageList(page(kChat, newest, false));
    QCOMPARE(history.lastFetchedMessageId(), QStringLiteral("m2"));
    history.addMessageList(olderPage(day, QStringLiteral("m2")));
    history.finishPendingPages();
    QCOMPARE(history.lastFetchedMessageId(), QStringLiteral("o19"));
    if (news)
        newest.prepend(text(kChat, QStringLiteral("missed"), localTime(day, 13)));
    history.pagingGuard()->stop();
    history.addMessageList(page(kChat, newest, true));
    history.finishPendingPages();
    QCOMPARE(history.lastFetchedMessageId(), anchor);
    QVERIFY(!window.loadingSign()->isVisible());
}

// A page answered while the guard against a burst of requests still stands asks nothing at
// once; with the view resting at the top, the guard's end asks for the next page itself.
void tst_ChatHistory::pageAnsweredInsideTheGuardLeadsOn()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    CommandRecorder recorder(&window);
    window.showChatWindow(true);
    history.pagingGuard()->stop();
    recorder.clear();
    history.addMessageList(
        page(kChat, {text(kChat, QStringLiteral("m1"), localTime(QDate(2026, 3, 10), 12))}, true, true));
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QVERIFY(history.pagingGuard()->isActive());
    history.addMessageList(
        page(kChat, {text(kChat, QStringLiteral("m2"), localTime(QDate(2026, 3, 10), 11))}, true, true));
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QTRY_COMPARE(recorder.count(CMD_ChatGetMessages), 2);
    QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), QStringLiteral("m2"));
}

// A reset empties the view and the paging state and, asked to, sends exactly one request.
void tst_ChatHistory::resetStartsPagingOver()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    history.addMessageList(page(kChat, {text(kChat, QStringLiteral("m1"), localTime(QDate(2026, 3, 10), 12))},
                               true, false));
    QCOMPARE(history.lastFetchedMessageId(), ChatHistory::kNoMoreMessages);
    CommandRecorder recorder(&window);
    history.reset(true);
    QCOMPARE(recorder.size(), 1);
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), QString());
    QVERIFY(history.dayContainers().isEmpty());
    QCOMPARE(history.shownMessageCount(), 0);
    QCOMPARE(history.lastFetchedMessageId(), QString());
    QCOMPARE(shownDays(window), QList<int>{});
}

// Twenty older pages going in above a view in the middle of the history leave the bubble the
// user looks at where it was.
void tst_ChatHistory::pagesAboveLeaveTheViewInPlace()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    QList<Message> newest;
    for (int i = 0; i < 20; ++i)
        newest.append(text(kChat, QStringLiteral("n%1").arg(i), localTime(day, 12, i)));
    history.addMessageList(page(kChat, newest));
    shown.settle();
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    bar->setValue(bar->maximum() / 2);
    const ChatMessageWidget *watched = history.messageWidget(QStringLiteral("n10"));
    QVERIFY(watched);
    QWidget *viewport = window.history()->scrollArea()->viewport();
    const int before = watched->mapTo(viewport, QPoint()).y();
    for (int p = 1; p <= 20; ++p) {
        QList<Message> older;
        for (int i = 0; i < 20; ++i)
            older.append(text(kChat, QStringLiteral("o%1-%2").arg(p).arg(i), localTime(day.addDays(-p), 8, i)));
        history.addMessageList(page(kChat, older));
        shown.settle();
        QCOMPARE(watched->mapTo(viewport, QPoint()).y(), before);
    }
    QCOMPARE(history.dayContainers().size(), 21);
}

void tst_ChatHistory::changesBelowLeaveTheViewInPlace_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("new messages arrive") << "arrive";
    QTest::newRow("the newest messages are deleted") << "delete";
    QTest::newRow("a bar opens over the composer") << "bar";
}

// A view in the history stays where it is whatever happens below it: its topmost bubble
// keeps its place. A view at the bottom follows the change to the new bottom.
void tst_ChatHistory::changesBelowLeaveTheViewInPlace()
{
    QFETCH(QString, change);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    showNewestPage(shown);
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    QWidget *viewport = window.history()->scrollArea()->viewport();
    int next = 0;
    const auto changeBelow = [&] {
        if (change == QLatin1String("arrive")) {
            for (int i = 0; i < 3; ++i, ++next)
                history.addNewMessage(text(kChat, QStringLiteral("a%1").arg(next), localTime(day, 13, next)));
        } else if (change == QLatin1String("delete")) {
            history.removeMessages({QStringLiteral("n%1").arg(next), QStringLiteral("n%1").arg(next + 1)});
            next += 2;
        } else {
            window.replyBar()->setVisible(!window.replyBar()->isVisible());
            window.arrangeMessageEditingPos();
        }
        shown.settle();
    };

    bar->setValue(bar->maximum() - viewport->height());
    const ChatMessageWidget *read = history.messageWidget(QStringLiteral("n15"));
    QVERIFY(read);
    QVERIFY(read->mapTo(viewport, QPoint()).y() < viewport->height());
    const int before = read->mapTo(viewport, QPoint()).y();
    for (int round = 0; round < 2; ++round) {
        changeBelow();
        QCOMPARE(read->mapTo(viewport, QPoint()).y(), before);
    }

    bar->setValue(bar->maximum());
    changeBelow();
    QCOMPARE(bar->value(), bar->maximum());
}

// New messages that come together (a burst) go in together when their batch closes: the
// board is laid out once for all of them, one seen request goes, and only the bubbles near
// the view are made; the view, at the bottom, shows the newest.
void tst_ChatHistory::arrivalsInABatchGoInTogether()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    showNewestPage(shown);
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    QSignalSpy seen(&window, &ChatWindow::seenRequest);
    struct LayoutCounter : QObject
    {
        int resizes = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            resizes += event->type() == QEvent::Resize;
            return false;
        }
    } counter;
    window.history()->board()->installEventFilter(&counter);
    constexpr int kBurst = 300;
    {
        const ChatHistory::ArrivalBatch batch;
        for (const Message &message : burst(kBurst, QStringLiteral("b")))
            history.addNewMessage(message);
        QCOMPARE(history.shownMessageCount(), 20);
    }
    window.history()->board()->removeEventFilter(&counter);
    QCOMPARE(history.shownMessageCount(), 20 + kBurst);
    QCOMPARE(seen.count(), 1);
    QVERIFY2(counter.resizes <= 3, qPrintable(QString::number(counter.resizes)));
    // Those within a few screens of the view: nowhere near three hundred.
    QVERIFY2(history.liveBubbleCount() < kBurst / 3, qPrintable(QString::number(history.liveBubbleCount())));
    shown.settle();
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(isInView(window, QStringLiteral("b%1").arg(kBurst - 1)));
    // A bubble not made yet is made when asked for, showing its message.
    ChatMessageWidget *far = history.messageWidget(QStringLiteral("b0"));
    QVERIFY(far);
    QCOMPARE(far->getMessage().messageBody(), QStringLiteral("text b0"));
}

// A flood at the bottom keeps the view's history bounded: the newest stay, the oldest go,
// and paging back starts from the oldest kept (the chat's store holds the rest), never from
// the anchor of before, whose page would leave a hole.
void tst_ChatHistory::floodAtTheBottomKeepsTheNewest()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    SecondsClock clock;
    QVERIFY(shown.activate(clock));
    showNewestPage(shown);
    const QString anchorBefore = history.lastFetchedMessageId();
    QVERIFY(!anchorBefore.isEmpty());
    constexpr int kFlood = 2000;
    {
        const ChatHistory::ArrivalBatch batch;
        for (const Message &message : burst(kFlood, QStringLiteral("f")))
            history.addNewMessage(message);
    }
    shown.settle();
    QCOMPARE(history.shownMessageCount(), ChatHistory::kKeptAtBottom);
    const QString oldestKept = QStringLiteral("f%1").arg(kFlood - ChatHistory::kKeptAtBottom);
    QVERIFY(history.isMessageShown(oldestKept));
    QVERIFY(!history.isMessageShown(QStringLiteral("f%1").arg(kFlood - ChatHistory::kKeptAtBottom - 1)));
    QVERIFY(isInView(window, QStringLiteral("f%1").arg(kFlood - 1)));
    QCOMPARE(history.lastFetchedMessageId(), oldestKept);

    // The page of before comes late: it goes nowhere.
    MessageReply late = olderPage(QDate(2026, 3, 10), anchorBefore);
    history.addMessageList(late);
    history.finishPendingPages();
    QCOMPARE(history.shownMessageCount(), ChatHistory::kKeptAtBottom);

    CommandRecorder recorder(&window);
    history.pagingGuard()->stop();
    window.history()->scrollArea()->verticalScrollBar()->setValue(0);
    QTRY_COMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QCOMPARE(recorder.payloads(CMD_ChatGetMessages).constFirst().value<MessageRequest>().fromMessageId(), oldestKept);
}

// A flood while the user reads older messages leaves the view where it is: every message
// goes in below it, none is dropped, and only those near the view get bubbles.
void tst_ChatHistory::floodWhileReadingLeavesTheViewInPlace()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    showNewestPage(shown);
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    QWidget *viewport = window.history()->scrollArea()->viewport();
    bar->setValue(bar->maximum() - viewport->height());
    const ChatMessageWidget *read = history.messageWidget(QStringLiteral("n15"));
    QVERIFY(read);
    const int before = read->mapTo(viewport, QPoint()).y();
    constexpr int kFlood = 1000;
    {
        const ChatHistory::ArrivalBatch batch;
        for (const Message &message : burst(kFlood, QStringLiteral("f")))
            history.addNewMessage(message);
    }
    QVERIFY2(history.liveBubbleCount() < 100, qPrintable(QString::number(history.liveBubbleCount())));
    shown.settle();
    QCOMPARE(history.shownMessageCount(), 20 + kFlood);
    QCOMPARE(read->mapTo(viewport, QPoint()).y(), before);
}

namespace {

// Counts the sizes and places the widgets it watches are given.
struct GeometryCounter : QObject
{
    int widthChanges = 0;
    int resizes = 0;
    int moves = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            ++resizes;
            const auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->size().width() != resize->oldSize().width())
                ++widthChanges;
        } else if (event->type() == QEvent::Move) {
            ++moves;
        }
        return false;
    }
};

} // namespace

// A page put in above lays nothing already loaded out again: with thousands of bubbles
// loaded, a page that laid them all out again took longer with every page. The page opens
// a day of its own, which as it showed laid every loaded day out at the board's old height.
void tst_ChatHistory::pageAboveKeepsLoadedWidths()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    for (int p = 0; p < 2; ++p) {
        QList<Message> messages;
        for (int i = 0; i < 20; ++i)
            messages.append(text(kChat, QStringLiteral("m%1-%2").arg(p).arg(i), localTime(day.addDays(-p), 12, i)));
        history.addMessageList(page(kChat, messages));
        shown.settle();
    }
    GeometryCounter bubbles;
    // The bubbles far above the view are released; those left must not move.
    QCOMPARE(history.shownMessageCount(), 40);
    const QList<ChatMessageWidget *> loaded = window.findChildren<ChatMessageWidget *>();
    for (ChatMessageWidget *bubble : loaded)
        bubble->installEventFilter(&bubbles);
    GeometryCounter days;
    for (ChatMessageContainer *container : history.dayContainers())
        container->installEventFilter(&days);
    QList<Message> older;
    for (int i = 0; i < 20; ++i)
        older.append(text(kChat, QStringLiteral("o%1").arg(i), localTime(day.addDays(-2), 8, i)));
    history.addMessageList(page(kChat, older));
    shown.settle();
    QCOMPARE(history.shownMessageCount(), 60);
    QCOMPARE(bubbles.widthChanges, 0);
    QCOMPARE(bubbles.moves, 0);
    QCOMPARE(days.resizes, 0);
}

namespace {

enum ComeBack { ScrolledBack, QuoteJump };

// A message's place on the board, whatever the scroll.
QRect placeOnBoard(const ChatWindow &window, const ChatMessageWidget *bubble)
{
    return QRect(bubble->mapTo(window.history()->board(), QPoint()), bubble->size());
}

QStringList selectedIds(const ChatWindow &window)
{
    QStringList ids;
    for (const Message &message : window.history()->board()->sortedSelectedMessages())
        ids.append(message.messageId());
    return ids;
}

} // namespace

// A long history scrolled through keeps widgets only for the bubbles near the view; a bubble
// released far above comes back with the same text, in the same place, still selected when
// it was, and the board keeps its height while its bubbles go. A message edited while its
// bubble is released comes back edited, and what the view shows stays in place as it does.
void tst_ChatHistory::releasedBubblesComeBackAsTheyWere_data()
{
    QTest::addColumn<int>("comeBack");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("edited");
    QTest::newRow("scrolled back to") << int(ScrolledBack) << false << false;
    QTest::newRow("jumped to from its quote") << int(QuoteJump) << false << false;
    QTest::newRow("selected, scrolled back to") << int(ScrolledBack) << true << false;
    QTest::newRow("selected, jumped to") << int(QuoteJump) << true << false;
    QTest::newRow("one below edited while released") << int(ScrolledBack) << false << true;
}

void tst_ChatHistory::releasedBubblesComeBackAsTheyWere()
{
    QFETCH(int, comeBack);
    QFETCH(bool, selected);
    QFETCH(bool, edited);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    constexpr int kDays = 10;
    constexpr int kPerDay = 20;
    QHash<QString, Message> sent;
    for (int d = 0; d < kDays; ++d) {
        QList<Message> messages;
        for (int i = 0; i < kPerDay; ++i) {
            const QString id = QStringLiteral("d%1-%2").arg(d).arg(i, 2, 10, QLatin1Char('0'));
            Message message = text(kChat, id, localTime(day.addDays(-d), 8, i));
            // One to four lines, so the bubbles differ in height.
            message.setMessageBody(QStringLiteral("the words of %1 ").arg(id).repeated(1 + (i % 4) * 3));
            messages.append(message);
            sent.insert(id, message);
        }
        history.addMessageList(page(kChat, messages));
        history.finishPendingPages();
        shown.settle();
    }
    QCOMPARE(history.shownMessageCount(), kDays * kPerDay);
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    bar->setValue(0);
    shown.settle();
    const int range = bar->maximum();
    const QString target = QStringLiteral("d9-05");
    ChatMessageContainer *day9 = history.containerOf(target);
    QVERIFY(day9);
    ChatMessageWidget *bubble = day9->messageWidget(target);
    QVERIFY(bubble);
    const QRect place = placeOnBoard(window, bubble);
    const QString body = bubble->textBody()->toPlainText();
    if (selected) {
        const ChatMessageWidget *next = day9->messageWidget(QStringLiteral("d9-06"));
        BoardFixture::drag(window.history()->board(), placeOnBoard(window, bubble).center(),
                           placeOnBoard(window, next).center());
        QCOMPARE(selectedIds(window), QStringList({target, QStringLiteral("d9-06")}));
    }
    const QStringList selection = selectedIds(window);

    bar->setValue(bar->maximum());
    shown.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The view's screens and a few around it, not the history.
    const int live = window.findChildren<ChatMessageWidget *>().size();
    QVERIFY2(live < kDays * kPerDay / 2, qPrintable(QStringLiteral("%1 bubbles hold widgets").arg(live)));
    QCOMPARE(history.liveBubbleCount(), live);
    // The selection is what the board points at: it keeps its widgets.
    QCOMPARE(day9->messageWidget(target) != nullptr, selected);
    QCOMPARE(bar->maximum(), range);
    QCOMPARE(window.selectedMessageCount(), selection.size());

    if (comeBack == ScrolledBack)
        bar->setValue(0);
    else
        history.replyOutLineClicked(target);
    shown.settle();
    ChatMessageWidget *again = day9->messageWidget(target);
    QVERIFY(again);
    QCOMPARE(again->textBody()->toPlainText(), body);
    QCOMPARE(placeOnBoard(window, again), place);
    QCOMPARE(again->isSelected(), selected);
    QCOMPARE(selectedIds(window), selection);
    const QWidget *viewport = window.history()->scrollArea()->viewport();
    QVERIFY(QRect(QPoint(), viewport->size()).intersects(QRect(again->mapTo(viewport, QPoint()), again->size())));
    QCOMPARE(bar->maximum(), range);
    if (!edited)
        return;

    // Far below the view now: made again taller as the view comes near it.
    const QString below = QStringLiteral("d1-04");
    QVERIFY(!history.containerOf(below)->messageWidget(below));
    Message edit = sent.value(below);
    edit.setMessageBody(QStringLiteral("an edited text that takes many more lines than before ").repeated(8).trimmed());
    edit.setCondition(MessageCondition::Edited);
    history.addNewMessage(edit);
    shown.settle();
    constexpr int kStep = 60;
    int checked = 0;
    while (bar->value() + kStep < bar->maximum()) {
        const QPoint middle = window.history()->board()->mapFrom(viewport, QPoint(viewport->width() / 2, viewport->height() / 2));
        QPointer<ChatMessageWidget> seen = window.history()->board()->bubbleAt(middle);
        if (!seen)
            seen = window.history()->board()->bubbleAt(middle + QPoint(0, 2 * day9->layout()->spacing()));
        const int y = seen ? seen->mapTo(viewport, QPoint()).y() : 0;
        bar->setValue(bar->value() + kStep);
        shown.settle();
        if (!seen)
            continue;
        QCOMPARE(seen->mapTo(viewport, QPoint()).y(), y - kStep);
        ++checked;
    }
    QVERIFY(checked > kDays * kPerDay / 4);
    const ChatMessageWidget *editedBubble = history.messageWidget(below);
    QVERIFY(editedBubble);
    QCOMPARE(editedBubble->textBody()->toPlainText(), edit.messageBody());
}

// News about a message whose bubble is released (its state, its sender's name, a post's
// counts) is kept for it: the bubble made again shows it.
void tst_ChatHistory::releasedBubbleShowsNewsOfItsTime_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("news");
    QTest::newRow("delivery state") << int(ConversationType::User) << QStringLiteral("state");
    QTest::newRow("sender's name in a group") << int(ConversationType::Group) << QStringLiteral("name");
    QTest::newRow("counts of a channel post") << int(ConversationType::Channel) << QStringLiteral("counts");
}

void tst_ChatHistory::releasedBubbleShowsNewsOfItsTime()
{
    QFETCH(int, kind);
    QFETCH(QString, news);
    const QString chatId = kind == ConversationType::User ? kChat
                           : kind == ConversationType::Group ? QStringLiteral("g1")
                                                             : QStringLiteral("n1");
    const QString sender = kind == ConversationType::User ? kMe
                           : kind == ConversationType::Group ? QStringLiteral("ali")
                                                             : chatId;
    const int major = kind == ConversationType::User ? MessageMajorType::SimpleChat
                      : kind == ConversationType::Group ? MessageMajorType::GroupChat
                                                        : MessageMajorType::ChannelChat;
    ShownWindow shown(rowOf(chatId, kind));
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    for (int d = 0; d < 10; ++d) {
        QList<Message> messages;
        for (int i = 0; i < 20; ++i) {
            Message message = text(chatId, QStringLiteral("d%1-%2").arg(d).arg(i), localTime(day.addDays(-d), 8, i),
                                   sender, major);
            message.setState(MessageState::Sent);
            messages.append(message);
        }
        history.addMessageList(page(chatId, messages));
        history.finishPendingPages();
        shown.settle();
    }
    const QString target = QStringLiteral("d9-3");
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    bar->setValue(0);
    shown.settle();
    QVERIFY(history.containerOf(target)->messageWidget(target));
    bar->setValue(bar->maximum());
    shown.settle();
    QVERIFY(!history.containerOf(target)->messageWidget(target));

    if (news == QLatin1String("state")) {
        history.changeMessageState(target, MessageState::Seen);
    } else if (news == QLatin1String("name")) {
        Members answer;
        Contact ali;
        ali.setMemberID(sender);
        ali.setNickname(QStringLiteral("Ali"));
        answer.insertProfile(ali);
        window.setMembersInfo(answer);
    } else {
        LVReply counts(chatId);
        counts.addEntry(target, 7, 70);
        history.updateLikesAndViews(counts);
    }
    bar->setValue(0);
    shown.settle();
    const ChatMessageWidget *again = history.containerOf(target)->messageWidget(target);
    QVERIFY(again);
    if (news == QLatin1String("state")) {
        QCOMPARE(again->getMessage().state(), int(MessageState::Seen));
    } else if (news == QLatin1String("name")) {
        QVERIFY(again->senderNameLine());
        QCOMPARE(again->senderNameLine()->toPlainText(), QStringLiteral("Ali"));
    } else {
        QCOMPARE(again->likeCountLabel()->text(), QStringLiteral("7"));
        QCOMPARE(again->viewCountLabel()->text(), QStringLiteral("70"));
    }
}

// An older page goes in a few bubbles per turn of the event loop, so no frame waits for a
// whole page to be built; every turn above the view leaves it in place. The anchor moves only
// once the whole page is in, and until then no scroll asks for a page.
void tst_ChatHistory::olderPageGoesInByTurns()
{
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    SecondsClock clock;
    QVERIFY(shown.activate(clock));
    CommandRecorder recorder(&window);
    const QDate day(2026, 3, 10);
    QList<Message> newest;
    for (int i = 0; i < 20; ++i)
        newest.append(text(kChat, QStringLiteral("n%1").arg(i), localTime(day, 12, 20 - i)));
    history.addMessageList(page(kChat, newest));
    QCOMPARE(history.shownMessageCount(), 20);
    QVERIFY(!history.isPageGoingIn());
    shown.settle();
    QCOMPARE(history.lastFetchedMessageId(), QStringLiteral("n19"));
    recorder.clear();
    QScrollBar *bar = window.history()->scrollArea()->verticalScrollBar();
    bar->setValue(0);
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), QStringLiteral("n19"));
    const ChatMessageWidget *watched = history.messageWidget(QStringLiteral("n19"));
    QWidget *viewport = window.history()->scrollArea()->viewport();
    const int before = watched->mapTo(viewport, QPoint()).y();

    history.addMessageList(olderPage(day, QStringLiteral("n19")));
    QCOMPARE(history.shownMessageCount(), 20 + ChatHistory::kMessagesPerTurn);
    QVERIFY(history.isPageGoingIn());
    QCOMPARE(history.lastFetchedMessageId(), QStringLiteral("n19"));
    QCOMPARE(watched->mapTo(viewport, QPoint()).y(), before);
    int turns = 1;
    while (history.isPageGoingIn() && turns < 20) {
        const int shownBefore = history.shownMessageCount();
        history.pagingGuard()->stop();
        history.analyzeFetchingMessages();
        QCoreApplication::processEvents();
        QVERIFY(history.shownMessageCount() - shownBefore <= ChatHistory::kMessagesPerTurn);
        QCOMPARE(watched->mapTo(viewport, QPoint()).y(), before);
        ++turns;
    }
    QCOMPARE(turns, 20 / ChatHistory::kMessagesPerTurn);
    QCOMPARE(history.shownMessageCount(), 40);
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
    QCOMPARE(history.lastFetchedMessageId(), QStringLiteral("o19"));
    QCOMPARE(shownIds(history.containerForDay(ChatHistory::dayKey(localTime(day.addDays(-1), 12)))).constFirst(),
             QStringLiteral("o19"));
    history.pagingGuard()->stop();
    bar->setValue(0);
    QCOMPARE(recorder.count(CMD_ChatGetMessages), 2);
    QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), QStringLiteral("o19"));
}

void tst_ChatHistory::quoteShowsItsMessageWhenItComes_data()
{
    QTest::addColumn<QString>("quotedComes");
    QTest::addColumn<QString>("summary");
    QTest::newRow("on the reply's page") << "same page" << "text q";
    QTest::newRow("on an older page") << "older page" << "text q";
    QTest::newRow("on an older page, the reply's bubble not made") << "older page, released" << "text q";
    QTest::newRow("shown before the reply") << "shown before" << "text q";
    QTest::newRow("never") << "never" << "Original message";
}

// A reply's quote shows the quoted message whichever page brings it, also one older than
// the reply's and also when the reply's bubble is made only later; a quoted message that
// never comes leaves a neutral line, never a reply without its quote.
void tst_ChatHistory::quoteShowsItsMessageWhenItComes()
{
    QFETCH(QString, quotedComes);
    QFETCH(QString, summary);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    const Message quoted = text(kChat, QStringLiteral("q"), localTime(day.addDays(-1), 9));
    Message reply = text(kChat, QStringLiteral("r"), localTime(day, 12), kMe);
    reply.setReplyOnMessageId(quoted.messageId());
    if (quotedComes == QLatin1String("shown before")) {
        history.addMessageList(page(kChat, {quoted}));
        history.addNewMessage(reply);
    } else if (quotedComes == QLatin1String("older page, released")) {
        // Texts enough after the reply, all come together, that its bubble goes in unmade.
        const ChatHistory::ArrivalBatch batch;
        history.addNewMessage(reply);
        for (int i = 0; i < 100; ++i)
            history.addNewMessage(text(kChat, QStringLiteral("n%1").arg(i), localTime(day, 13, i % 60)));
    } else {
        QList<Message> newest{reply};
        if (quotedComes == QLatin1String("same page"))
            newest.append(quoted);
        history.addMessageList(page(kChat, newest));
    }
    if (quotedComes == QLatin1String("older page, released"))
        QVERIFY(!history.containerOf(reply.messageId())->messageWidget(reply.messageId()));
    if (quotedComes.startsWith(QLatin1String("older page"))) {
        MessageReply older = page(kChat, {quoted});
        older.setFromMessageId(reply.messageId());
        history.addMessageList(older);
        history.finishPendingPages();
    }
    QVERIFY(history.isMessageShown(reply.messageId()));
    ChatMessageWidget *bubble = history.messageWidget(reply.messageId());
    QVERIFY(bubble);
    QVERIFY(bubble->replyQuote());
    QCOMPARE(bubble->replyQuote()->quotedId(), quoted.messageId());
    QVERIFY2(bubble->replyQuote()->summary().contains(summary), qPrintable(bubble->replyQuote()->summary()));
    // A quote that names nobody yet shows no empty name line.
    QCOMPARE(bubble->replyQuote()->senderLine()->isVisibleTo(bubble->replyQuote()), quotedComes != QLatin1String("never"));
}

void tst_ChatHistory::newsWhilePageGoesIn_data()
{
    QTest::addColumn<QString>("news");
    QTest::addColumn<bool>("kept");
    QTest::newRow("state change") << "state" << true;
    QTest::newRow("newer copy of it") << "copy" << true;
    QTest::newRow("its deletion") << "delete" << false;
    QTest::newRow("a clear after it") << "clear" << false;
    QTest::newRow("a reset") << "reset" << false;
}

// News about a message of a page still going in is for its bubble: what is left of the page
// goes in first, so a state reaches it, a newer copy is not overwritten by the page's older
// one, and a removal or a clear leaves it out for good. A reset drops what was left.
void tst_ChatHistory::newsWhilePageGoesIn()
{
    QFETCH(QString, news);
    QFETCH(bool, kept);
    ShownWindow shown;
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    const QDate day(2026, 3, 10);
    history.addMessageList(page(kChat, {text(kChat, QStringLiteral("n0"), localTime(day, 12))}));
    const MessageReply older = olderPage(day, QStringLiteral("n0"));
    history.addMessageList(older);
    const QString waiting = QStringLiteral("o15");
    QVERIFY(!history.isMessageShown(waiting));
    Message newer = older.messages().at(15);
    newer.setMessageBody(QStringLiteral("edited"));
    if (news == QLatin1String("state")) {
        history.changeMessageState(waiting, MessageState::Seen);
    } else if (news == QLatin1String("copy")) {
        history.addNewMessage(newer);
    } else if (news == QLatin1String("delete")) {
        history.removeMessages({waiting});
    } else if (news == QLatin1String("clear")) {
        ConversationClearedMessage cleared;
        cleared.setClearTimestamp(newer.sendTimeInGmt());
        history.clearConversationHistory(cleared);
    } else {
        CommandRecorder recorder(&window);
        history.reset(true);
        QCOMPARE(recorder.count(CMD_ChatGetMessages), 1);
        QCOMPARE(recorder.last<MessageRequest>(CMD_ChatGetMessages).fromMessageId(), QString());
    }
    QTRY_VERIFY(!history.isPageGoingIn());
    QCOMPARE(history.isMessageShown(waiting), kept);
    if (news == QLatin1String("state"))
        QCOMPARE(history.messageWidget(waiting)->getMessage().state(), int(MessageState::Seen));
    if (news == QLatin1String("copy"))
        QCOMPARE(history.messageWidget(waiting)->getMessage().messageBody(), QStringLiteral("edited"));
    if (news == QLatin1String("clear"))
        QCOMPARE(history.shownMessageCount(), 1 + 15);
    if (news == QLatin1String("reset"))
        QCOMPARE(history.shownMessageCount(), 0);
}

// State, counts and forward origins reach the bubbles they name, and only those of this
// conversation.
void tst_ChatHistory::liveNewsReachShownBubbles()
{
    ShownWindow shown(rowOf(QStringLiteral("n1"), ConversationType::Channel));
    ChatWindow &window = shown.window;
    ChatHistory &history = *window.history();
    history.addMessageList(page(QStringLiteral("n1"), posts(2)));
    ChatMessageWidget *post = history.messageWidget(QStringLiteral("p00"));
    QVERIFY(post && post->likeCountLabel());

    LVReply foreign(QStringLiteral("n2"));
    foreign.addEntry(QStringLiteral("p00"), 7, 70);
    history.updateLikesAndViews(foreign);
    QVERIFY(post->likeCountLabel()->text() != QStringLiteral("7"));
    LVReply counts(QStringLiteral("n1"));
    counts.addEntry(QStringLiteral("p00"), 7, 70);
    counts.addEntry(QStringLiteral("gone"), 1, 1);
    history.updateLikesAndViews(counts);
    QCOMPARE(post->likeCountLabel()->text(), QStringLiteral("7"));
    QCOMPARE(post->viewCountLabel()->text(), QStringLiteral("70"));

    history.changeMessageState(QStringLiteral("p01"), MessageState::Seen);
    QCOMPARE(history.messageWidget(QStringLiteral("p01"))->getMessage().state(), int(MessageState::Seen));
    history.changeMessageState(QStringLiteral("unknown"), MessageState::Seen);
    QCOMPARE(history.shownMessageCount(), 2);

    CommandRecorder recorder(&window);
    history.messageWidget(QStringLiteral("p01"))->likeStatusChange(QStringLiteral("p01"), true);
    QCOMPARE(recorder.count(CMD_LikeStatusChange), 1);
    const LikePair like = recorder.last<LikePair>(CMD_LikeStatusChange);
    QCOMPARE(like.conversationId(), QStringLiteral("n1"));
    QCOMPARE(like.messageId(), QStringLiteral("p01"));
    QVERIFY(like.liked());
}

// A group's senders: one members request per user per window, none for an empty id; the
// answer names every bubble of the user.
void tst_ChatHistory::sendersAskedOncePerWindow()
{
    ShownWindow shown(rowOf(QStringLiteral("g1"), ConversationType::Group));
    ChatWindow &window = shown.window;
    CommandRecorder recorder(&window);
    const qint64 t = localTime(QDate(2026, 3, 10), 12);
    window.history()->addNewMessage(text(QStringLiteral("g1"), QStringLiteral("a"), t, QStringLiteral("ali"),
                              MessageMajorType::GroupChat));
    window.history()->addNewMessage(text(QStringLiteral("g1"), QStringLiteral("b"), t + 1, QStringLiteral("ali"),
                              MessageMajorType::GroupChat));
    window.history()->addNewMessage(text(QStringLiteral("g1"), QStringLiteral("c"), t + 2, QString(),
                              MessageMajorType::GroupChat));
    window.history()->addNewMessage(text(QStringLiteral("g1"), QStringLiteral("d"), t + 3, QStringLiteral("sara"),
                              MessageMajorType::GroupChat));
    const QList<QVariant> asked = recorder.payloads(CMD_GetMembersInfo);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).value<Members>().numbers(), QSet<QString>{QStringLiteral("ali")});
    QCOMPARE(asked.at(0).value<Members>().requesterId(), QStringLiteral("g1"));
    QCOMPARE(asked.at(1).value<Members>().numbers(), QSet<QString>{QStringLiteral("sara")});

    Members answer;
    Contact ali;
    ali.setMemberID(QStringLiteral("ali"));
    ali.setNickname(QStringLiteral("Ali"));
    answer.insertProfile(ali);
    window.setMembersInfo(answer);
    for (const char *id : {"a", "b"}) {
        const ChatMessageWidget *bubble = window.history()->messageWidget(QLatin1String(id));
        QVERIFY(bubble->senderNameLine());
        QCOMPARE(bubble->senderNameLine()->toPlainText(), QStringLiteral("Ali"));
    }
    QVERIFY(!window.history()->messageWidget(QStringLiteral("d"))->senderNameLine()
            || window.history()->messageWidget(QStringLiteral("d"))->senderNameLine()->toPlainText() != QStringLiteral("Ali"));
}

// A post in view for two analyses is reported once, again only a minute after that report.
void tst_ChatHistory::viewsReportedOncePerMinute()
{
    SecondsClock clock;
    ShownWindow shown(rowOf(QStringLiteral("n1"), ConversationType::Channel));
    ChatHistory &history = *shown.window.history();
    history.addMessageList(page(QStringLiteral("n1"), posts(1)));
    QVERIFY(shown.activate(clock));
    CommandRecorder recorder(&shown.window);
    shown.analyse();
    QCOMPARE(recorder.count(CMD_StoreViews), 0);
    clock.now += 1;
    shown.analyse();
    QCOMPARE(recorder.count(CMD_StoreViews), 1);
    const LVRequest report = recorder.last<LVRequest>(CMD_StoreViews);
    QCOMPARE(report.conversationId(), QStringLiteral("n1"));
    QCOMPARE(report.messages(), (QHash<QString, QString>{{QStringLiteral("p00"), QString()}}));
    clock.now += 59;
    shown.analyse();
    QCOMPARE(recorder.count(CMD_StoreViews), 1);
    clock.now += 1;
    shown.analyse();
    QCOMPARE(recorder.count(CMD_StoreViews), 2);
    // Every analysis leaves the next one a second away.
    shown.window.history()->startWidgetsVisibilityAnalysis();
    QCOMPARE(history.visibilityTimer()->remainingTime() > 0, true);
}

// A post scrolled into view and out again within the same second is not reported.
void tst_ChatHistory::viewsNotReportedWithinASecond()
{
    SecondsClock clock;
    ShownWindow shown(rowOf(QStringLiteral("n1"), ConversationType::Channel));
    ChatHistory &history = *shown.window.history();
    history.addMessageList(page(QStringLiteral("n1"), posts(40), true, false));
    QVERIFY(shown.activate(clock));
    QScrollBar *bar = shown.window.history()->scrollArea()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    shown.analyse();
    clock.now += 5;
    CommandRecorder recorder(&shown.window);
    bar->setValue(0);
    QVERIFY(history.visibleMessageIds().contains(QStringLiteral("p00")));
    bar->setValue(bar->maximum());
    QVERIFY(!history.visibleMessageIds().contains(QStringLiteral("p00")));
    const QList<QVariant> reports = recorder.payloads(CMD_StoreViews);
    for (const QVariant &report : reports)
        QVERIFY(!report.value<LVRequest>().messages().contains(QStringLiteral("p00")));
}

// In the maps a post forwarded from a channel stands for its source post, a channel's own
// post for itself, and a group's message never appears.
void tst_ChatHistory::likeViewMapByKind()
{
    SecondsClock clock;
    ShownWindow shown(rowOf(QStringLiteral("g1"), ConversationType::Group));
    const qint64 t = localTime(QDate(2026, 3, 10), 12);
    Message forwarded = text(QStringLiteral("g1"), QStringLiteral("fw"), t, QStringLiteral("ali"),
                             MessageMajorType::GroupChat);
    forwarded.setForwardGroupType(ConversationType::Channel);
    forwarded.setForwardMessageId(QStringLiteral("src"));
    forwarded.setForwardUserId(QStringLiteral("news"));
    shown.window.history()->addMessageList(page(QStringLiteral("g1"),
                                     {forwarded, text(QStringLiteral("g1"), QStringLiteral("plain"), t + 1,
                                                      QStringLiteral("ali"), MessageMajorType::GroupChat)}));
    QVERIFY(shown.activate(clock));
    CommandRecorder recorder(&shown.window);
    shown.analyse();
    clock.now += 1;
    shown.analyse();
    QCOMPARE(recorder.count(CMD_StoreViews), 1);
    QCOMPARE(recorder.last<LVRequest>(CMD_StoreViews).messages(),
             (QHash<QString, QString>{{QStringLiteral("fw"), QStringLiteral("src")}}));
}

// Like and view counts are asked for ten posts at a time, none of them again within a minute.
void tst_ChatHistory::countsAskedTenAtATime()
{
    SecondsClock clock;
    ShownWindow shown(rowOf(QStringLiteral("n1"), ConversationType::Channel));
    ChatHistory &history = *shown.window.history();
    history.addMessageList(page(QStringLiteral("n1"), posts(40), true, false));
    QVERIFY(shown.activate(clock));
    CommandRecorder recorder(&shown.window);
    shown.analyse();
    clock.now += 1;
    shown.analyse();
    const QList<QVariant> asked = recorder.payloads(CMD_GetLikesViews);
    QCOMPARE(asked.size(), 2);
    const QHash<QString, QString> first = asked.at(0).value<LVRequest>().messages();
    const QHash<QString, QString> second = asked.at(1).value<LVRequest>().messages();
    QCOMPARE(first.size(), ChatMessageContainer::kMaxLikeViewCandidates);
    QCOMPARE(second.size(), ChatMessageContainer::kMaxLikeViewCandidates);
    for (const QString &id : first.keys()) {
        QVERIFY(!second.contains(id));
        QVERIFY(!history.visibleMessageIds().contains(id));
    }
    clock.now += 60;
    recorder.clear();
    shown.analyse();
    QCOMPARE(sortedKeys(recorder.last<LVRequest>(CMD_GetLikesViews).messages()), sortedKeys(first));
}

// Seen goes out only from the active window, and only with a message shown.
void tst_ChatHistory::seenOnlyInActiveWindow()
{
    SecondsClock clock;
    ShownWindow shown;
    QVERIFY(shown.activate(clock));
    CommandRecorder recorder(&shown.window);
    shown.window.seen();
    QCOMPARE(recorder.count(CMD_SendSeen), 0);
    shown.window.history()->addNewMessage(text(kChat, QStringLiteral("m1"), localTime(QDate(2026, 3, 10), 12)));
    shown.window.seen();
    QCOMPARE(recorder.count(CMD_SendSeen), 1);
    QCOMPARE(recorder.last<QString>(CMD_SendSeen), kChat);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    shown.window.seen();
    QCOMPARE(recorder.count(CMD_SendSeen), 1);
}

// A few days of mixed messages, both ways, with a quoted reply, scrolled so that the upper
// day's label is pinned under the header, in English and in Persian.
void tst_ChatHistory::screenshotsMatchReferences()
{
    const char variable[] = "KELVANI_CHATHISTORY_SCREENSHOTS";
    const QByteArray mode = ScreenshotReference::mode(variable);
    if (mode.isEmpty()) {
        QProcessEnvironment fixedZone;
        fixedZone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(variable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), fixedZone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    QApplication::setCursorFlashTime(0);
    const QDate day(2026, 3, 10);
    DateConverter::setClock([] { return QDateTime(QDate(2026, 3, 12), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(); });
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    QStringList mismatches;
    for (const QString &word : {LanguageManager::kEnglishWord, LanguageManager::kDefaultWord}) {
        Globals::mainSettingsInstance()->setLanguage(word);
        LanguageManager::instance()->initLanguage();
        Fonts::deleteInstance();
        QWidget host;
        host.setStyleSheet(ThemeHandler::instance()->styleSheet());
        host.setFixedSize(480, 560);
        auto *window = new ChatWindow(&host);
        window->setGeometry(host.rect());
        ChatWidgetData data = rowOf(kChat, ConversationType::User);
        Contact partner = data.contactCopy();
        partner.setNickname(QStringLiteral("Ali علی"));
        data.setContact(partner);
        window->setChatWidgetData(data);
        host.show();
        window->showChatWindow(false);
        window->hideLoadingSign();
        QList<Message> messages;
        const QStringList lines = {QStringLiteral("Hello! سلام"), QStringLiteral("How are you?"),
                                   QStringLiteral("خوبم، ممنون"), QStringLiteral("See you tomorrow"),
                                   QStringLiteral("Good morning"), QStringLiteral("صبح بخیر")};
        for (int d = 0; d < 3; ++d) {
            for (int i = 0; i < lines.size(); ++i) {
                Message message = text(kChat, QStringLiteral("d%1-%2").arg(d).arg(i),
                                       localTime(day.addDays(d), 9 + i, 5 * i), i % 2 ? kMe : kChat);
                message.setMessageBody(lines.at((i + d) % lines.size()));
                message.setState(MessageState::Seen);
                messages.append(message);
            }
        }
        Message reply = text(kChat, QStringLiteral("reply"), localTime(day.addDays(2), 18), kMe);
        reply.setMessageBody(QStringLiteral("Sure ✓"));
        reply.setReplyOnMessageId(QStringLiteral("d2-4"));
        reply.setState(MessageState::Sent);
        messages.append(reply);
        window->history()->addMessageList(page(kChat, messages, true, false));
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        QScrollBar *bar = window->history()->scrollArea()->verticalScrollBar();
        // The middle day's label pinned under the header, its first bubbles gone above.
        const ChatMessageWidget *anchor = window->history()->messageWidget(QStringLiteral("d1-2"));
        QVERIFY(anchor);
        bar->setValue(anchor->mapTo(window->history()->board(), QPoint()).y());
        window->history()->visibilityTimer()->stop();
        QTest::qWait(50);
        const QString name = QStringLiteral("chathistory-%1").arg(word == LanguageManager::kEnglishWord ? "en" : "fa");
        if (!ScreenshotReference::matches(host.grab().toImage(), references, name, mode == "update"))
            mismatches << name;
    }
    DateConverter::setClock(nullptr);
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_ChatHistory)
#include "tst_chathistory.moc"
