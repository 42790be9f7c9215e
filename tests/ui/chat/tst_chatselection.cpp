/*
 * Checks what a user can do with selected messages in a chat window: delete them, take back a
 * pending one, use the selection menu and forward them. Most tests build a WindowRig, which puts
 * messages on a real board, select by dragging, then act through the header, the popup or a right
 * click. What the window asks of the core is caught by a CommandRecorder, turned into one line of
 * text per command and compared with the expected lines. The delete popup, the main window for
 * popups and the language are shared by the whole process, so each test sets up what it needs of
 * them before acting. The screenshot test runs its drawing in a child process with a fixed screen
 * and time zone.
 */
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/DeleteMessage.h"
#include "chat/ForwardStateMessage.h"
#include "chat/MessageBoard.h"
#include "composer/ForwardMessageWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/MemberRole.h"
#include "model/message/MessageMetaTypes.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "support/CommandRecorder.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/UiRecords.h"

#include "BoardFixture.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kEnglish = QStringLiteral("english");
// The setting's word for Persian is "default"; the screenshots taken under it carry the suffix
// "fa".
const QString kPersian = QStringLiteral("default");
// The signed-in user, and so the sender of the "o" messages. In the lines describe() makes, "to
// me" is this name, whereas "for me" is fixed text for a deletion on the user's side only.
const QString kMe = QStringLiteral("me");
// Set in the child that takes the screenshots; "update" writes the references anew.
const char kScreenshotVariable[] = "KELVANI_CHATSELECTION_SCREENSHOTS";

// The setting must be in place before the language is initialised again. The Fonts instance goes
// last, so that the one made for the previous language is not used with the new one.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// The contact is a copy, so the changed one has to be set back into the row. The nickname is what
// the popup later shows as "Delete for Ali", and "u1" is the id in the expected commands.
ChatWidgetData userRow()
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("u1"), ConversationType::User);
    Contact contact = data.contactCopy();
    contact.setNickname(QStringLiteral("Ali"));
    data.setContact(contact);
    return data;
}

// A group in which the user has the given role; the role is what decides whether deleting, and
// deleting for all, is allowed there.
ChatWidgetData groupRow(MemberRole::Type role)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("g1"), ConversationType::Group);
    GroupInfo group = data.groupInfo();
    group.setGroupName(QStringLiteral("Team"));
    group.setMyRole(role);
    data.setGroupInfo(group);
    return data;
}

// Like groupRow, for a channel: "n1" is the id that a bulk removal is expected to name.
ChatWidgetData channelRow(MemberRole::Type role)
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("n1"), ConversationType::Channel);
    ChannelInfo channel = data.channelInfo();
    channel.setName(QStringLiteral("News"));
    channel.setMyRole(role);
    data.setChannelInfo(channel);
    return data;
}

ChatWidgetData botRow()
{
    ChatWidgetData data = UiRecords::row(QStringLiteral("b1"), ConversationType::Bot);
    BotData bot = data.botData();
    bot.setName(QStringLiteral("Helper"));
    data.setBotData(bot);
    return data;
}

// A message has to carry the major type of its conversation's kind. Whatever is not a group,
// channel or bot counts as one-to-one.
int majorTypeOf(const ChatWidgetData &data)
{
    switch (data.conversationType()) {
    case ConversationType::Group:
        return MessageMajorType::GroupChat;
    case ConversationType::Channel:
        return MessageMajorType::ChannelChat;
    case ConversationType::Bot:
        return MessageMajorType::Bot;
    default:
        return MessageMajorType::SimpleChat;
    }
}

// The messages of a row: "o" ids are the user's own, others the other side's.
QList<Message> messagesOf(const ChatWidgetData &data, const QStringList &ids, qint64 firstTime = 1700000000000)
{
    // Times rise by one minute in the order of the ids: {"o1", "p1"} gives o1 from "me" at
    // 1700000000000 and p1 from "sara" at 1700000060000. Tests that need another order on the
    // board overwrite the times afterwards.
    QList<Message> messages;
    qint64 time = firstTime;
    for (const QString &id : ids) {
        const QString sender = id.startsWith(QLatin1Char('o')) ? kMe : QStringLiteral("sara");
        messages << BoardFixture::text(id, sender, time, data.conversationId(), majorTypeOf(data));
        time += 60000;
    }
    return messages;
}

// A deletion command in one line: what it deletes, for whom, where it is sent.
QString describe(const CommandRecorder::Entry &entry)
{
    // For example, an admin's deletion of o2 in group g1 for everyone reads "58 o2 for all to g1
    // as 2 in g1/2": the ids, for whom, the address and its type, then the conversation and its
    // type. The address is read from the message's from().
    const Message message = entry.payload.value<Message>();
    if (entry.command == CMD_DeleteMessage) {
        const MessageDeletedMessage deleted(message);
        // Sorted, so that the line does not depend on the order in which the ids come out; the
        // expected lines must list their ids sorted too.
        QStringList ids = deleted.messageIds().values();
        ids.sort();
        // The first arg call fills %1 to %3 in one pass; each later call fills the lowest number
        // still left, so the order of the calls matters.
        return QStringLiteral("58 %1 for %2 to %3 as %4 in %5/%6")
            .arg(ids.join(QLatin1Char(',')), deleted.deleteInReceiver() ? QStringLiteral("all") : QStringLiteral("me"),
                 message.from())
            .arg(message.controlMessageConversationType())
            .arg(deleted.conversationId())
            .arg(deleted.conversationType());
    }
    if (entry.command == CMD_DeleteChannelMessage) {
        const ChannelBulkMessageRemovedMessage removed(message);
        QStringList ids = removed.messageIds();
        ids.sort();
        return QStringLiteral("38 %1 in %2").arg(ids.join(QLatin1Char(',')), removed.channelId());
    }
    // A command of another kind still gets a line, so an unexpected one makes the comparison with
    // the expected list fail instead of passing unseen.
    return QStringLiteral("other %1").arg(int(entry.command));
}

QStringList describeAll(const CommandRecorder &recorder)
{
    // One line per recorded command in the order of sending, so a comparison checks the number and
    // order of commands as well as their content.
    QStringList lines;
    for (const CommandRecorder::Entry &entry : recorder.entries())
        lines << describe(entry);
    return lines;
}

QStringList idsOf(const QList<Message> &messages)
{
    QStringList ids;
    for (const Message &m : messages)
        ids << m.messageId();
    return ids;
}

// Runs `act` on the popup menu as soon as the next one opens, while `context` lives: when no
// menu opens, `act` must not run later, from another test, on its caller's finished frame.
void onNextMenu(QObject *context, const std::function<void(QMenu *)> &act)
{
    // Has to be called before the click that opens the menu. The right click does not return while
    // the menu is open, and the menu's own event loop is what runs this timer, with the menu as
    // the active popup.
    QTimer::singleShot(0, context, [act] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
            act(menu);
        // Triggering an action from code does not close the menu. Without this the menu's event
        // loop would go on and the right click would never return to the test.
        if (QWidget *still = QApplication::activePopupWidget())
            still->close();
    });
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// One chat window on screen with its messages on the board, its commands recorded and the
// shared popups shown over it.
struct WindowRig
{
    // The popup manager learns of the host before the window exists, so popups asked for later
    // appear over this host. The recorder is attached before the messages go in, and its record is
    // emptied at the end, so that a test sees only the commands its own actions cause.
    WindowRig(const ChatWidgetData &data, const QList<Message> &messages, QSize size = QSize(480, 600))
    {
        host.resize(size);
        PopupManager::setMainWindow(&host);
        window = new ChatWindow(&host);
        window->setGeometry(host.rect());
        window->setChatWidgetData(data);
        recorder = std::make_unique<CommandRecorder>(window);
        place(messages);
        host.show();
        window->showChatWindow(false);
        // Kept for the test to check: a failing check in here would leave only the constructor,
        // and the test would run on.
        exposed = QTest::qWaitForWindowExposed(&host);
        // Lays out the board now instead of at the next turn of the event loop; centre() reads the
        // bubbles' positions, which would otherwise be out of date.
        window->history()->board()->layout()->activate();
        recorder->clear();
    }

    // As the core's answers put them in: into the containers of their days.
    void place(const QList<Message> &messages)
    {
        // The bubbles are listed in the order the messages were given, which need not be their
        // order on the board, since the send time decides that. Row numbers in the tests mean this
        // list.
        for (const Message &m : messages) {
            window->history()->insertMessage(m, false, Message());
            bubbles << window->history()->messageWidget(m.messageId());
        }
    }

    MessageBoard *board() const { return window->history()->board(); }
    // In the board's coordinates, which is what the drag and click helpers are given.
    QPoint centre(int row) const
    {
        return bubbles.at(row)->mapTo(board(), bubbles.at(row)->rect().center());
    }
    // A band from the top bubble to the bottom one: every eligible bubble.
    void selectAll()
    {
        // The rows are compared by height on the board because the list may not follow the board's
        // order. The end starts 15 pixels below the first centre, so a single message still gives
        // a drag with some length. At least one bubble is needed.
        QPoint top = centre(0);
        QPoint bottom = centre(0) + QPoint(0, 15);
        for (int row = 1; row < bubbles.size(); ++row) {
            top = centre(row).y() < top.y() ? centre(row) : top;
            bottom = centre(row).y() > bottom.y() ? centre(row) : bottom;
        }
        BoardFixture::drag(board(), top, bottom);
    }
    void rightClick(int row)
    {
        // The event is sent straight to the bubble, without a real mouse. If a menu opens, this
        // returns only once it is closed, so onNextMenu has to be set up first.
        ChatMessageWidget *bubble = bubbles.at(row);
        const QPoint pos = bubble->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bubble->mapToGlobal(pos));
        QApplication::sendEvent(bubble, &event);
    }

    // Parent of the window, which is destroyed along with it. The recorder is declared later and
    // so goes first, while the window it was attached to still exists.
    QWidget host;
    ChatWindow *window = nullptr;
    std::unique_ptr<CommandRecorder> recorder;
    // Not owned here and not updated when the history removes a message, so an entry for a removed
    // message must not be used any more.
    QList<ChatMessageWidget *> bubbles;
    bool exposed = false;
};

} // namespace

// The tests share no window: each builds its own, and the class has no fields. What does carry
// over from one to the next is the process-wide popup, theme and language.
class tst_ChatSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void deletionRights_data();
    void deletionRights();
    void deletionCommands_data();
    void deletionCommands();
    void popupAsksAndAnswersOneWindow();
    void questionFitsWhatItOffers();
    void deletedMessagesLeaveTheSelection();
    void selectionMenu_data();
    void selectionMenu();
    void cancellingAPendingMessage_data();
    void cancellingAPendingMessage();
    void forwardingCoversTheWindow();
    void recipientGetsTheMessagesInOrder();
    void screenshotsMatchReferences();
};

void tst_ChatSelection::initTestCase()
{
    // The name must be known before any window or message is made, since own messages are told
    // from others by it. The meta types are needed for messages carried in signals, which the
    // spies read back as QVariant.
    Globals::setUserName(kMe);
    registerMessageMetaTypes();
    ThemeHandler::instance();
}

void tst_ChatSelection::init()
{
    // Runs before every test and every data row. The texts compared are English, and the
    // screenshot test ends with Persian set.
    useLanguage(kEnglish);
}

void tst_ChatSelection::deletionRights_data()
{
    // The three answers are independent. In a one-to-one chat, deleting for both needs an own
    // message in the selection; a group's owner or admin may delete for all whoever wrote it; a
    // channel offers no such choice. For a bot chat the window refuses deletion although the
    // second question alone would say yes.
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<bool>("forAllWithOwn");
    QTest::addColumn<bool>("forAllWithoutOwn");

    QTest::newRow("one-to-one") << userRow() << true << true << false;
    QTest::newRow("group owner") << groupRow(MemberRole::Owner) << true << true << true;
    QTest::newRow("group admin") << groupRow(MemberRole::Admin) << true << true << true;
    QTest::newRow("group member") << groupRow(MemberRole::Member) << false << false << false;
    QTest::newRow("channel owner") << channelRow(MemberRole::Owner) << true << false << false;
    QTest::newRow("channel admin") << channelRow(MemberRole::Admin) << true << false << false;
    QTest::newRow("channel member") << channelRow(MemberRole::Member) << false << false << false;
    QTest::newRow("bot") << botRow() << false << true << false;
}

// Who may delete, and when deleting for the other side too is offered; the header's delete
// button in selection mode and the selection menu follow the first.
void tst_ChatSelection::deletionRights()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(bool, mayDelete);
    QFETCH(bool, forAllWithOwn);
    QFETCH(bool, forAllWithoutOwn);

    WindowRig rig(data, messagesOf(data, {"o1", "p1", "p2"}));
    QCOMPARE(rig.window->canDeleteMessages(), mayDelete);
    // One own message among others is enough in a one-to-one chat: {o1, p1} offers deleting for
    // both, {p1, p2} does not.
    QCOMPARE(rig.window->canDeleteForAll(messagesOf(data, {"o1", "p1"})), forAllWithOwn);
    QCOMPARE(rig.window->canDeleteForAll(messagesOf(data, {"p1", "p2"})), forAllWithoutOwn);

    rig.selectAll();
    QVERIFY(rig.window->title()->isSelectionMode());
    QCOMPARE(rig.window->title()->selectedCount(), 3);
    // isHidden() asks whether the button itself was hidden, so the answer does not depend on
    // whether the header's page is on screen yet.
    QCOMPARE(!rig.window->title()->deleteButton()->isHidden(), mayDelete);
    onNextMenu(&rig.host, [mayDelete](QMenu *menu) {
        QCOMPARE(actionTexts(menu).contains(QStringLiteral("Delete selected messages")), mayDelete);
    });
    // Opens the menu on p1, which is selected; the comparison set up above runs while this call
    // waits for the menu to close.
    rig.rightClick(1);
}

void tst_ChatSelection::deletionCommands_data()
{
    // "ids" are the messages put on the board and selected, "optionShown" whether the popup offers
    // deleting for the others, "tick" the state the box is given before confirming, and "commands"
    // the lines expected from describeAll, in order.
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("optionShown");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("commands");

    // The selection is split in two, because only an own message can be deleted on the partner's
    // side: p1 goes in a command addressed to the user, o1 in one addressed to u1.
    QTest::newRow("one-to-one, box ticked: the partner's for me, mine for both")
        << userRow() << QStringList{"o1", "p1"} << true << true
        << QStringList{"58 p1 for me to me as 1 in u1/1", "58 o1 for all to u1 as 1 in u1/1"};
    QTest::newRow("one-to-one, box cleared: one command for me")
        << userRow() << QStringList{"o1", "p1"} << true << false << QStringList{"58 o1,p1 for me to me as 1 in u1/1"};
    QTest::newRow("one-to-one, the partner's only: no option, for me")
        << userRow() << QStringList{"p1", "p2"} << false << false << QStringList{"58 p1,p2 for me to me as 1 in u1/1"};
    QTest::newRow("group admin, a member's message, box ticked")
        << groupRow(MemberRole::Admin) << QStringList{"p1"} << true << true
        << QStringList{"58 p1 for all to g1 as 2 in g1/2"};
    // The ids are given as p1, o1 but expected as o1, p1, since describe() sorts them. A deletion
    // for oneself is addressed to the user as type 1 even in a group; the conversation it concerns
    // stays g1 of type 2.
    QTest::newRow("group admin, box cleared") << groupRow(MemberRole::Admin) << QStringList{"p1", "o1"} << true
                                              << false << QStringList{"58 o1,p1 for me to me as 1 in g1/2"};
    // Three messages make a single command, of the channel's own kind, and the popup shows no
    // option.
    QTest::newRow("channel admin: one bulk removal")
        << channelRow(MemberRole::Admin) << QStringList{"p1", "p2", "p3"} << false << false
        << QStringList{"38 p1,p2,p3 in n1"};
    // No button or menu offers this; a deletion reaching a bot chat still sends nothing.
    QTest::newRow("bot chat: nothing is sent") << botRow() << QStringList{"o1"} << true << true << QStringList();
}

// A confirmed deletion of the selection tells the core what to delete and for whom, as the
// rights of the conversation allow; the selection ends with it.
void tst_ChatSelection::deletionCommands()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(QStringList, ids);
    QFETCH(bool, optionShown);
    QFETCH(bool, tick);
    QFETCH(QStringList, commands);

    WindowRig rig(data, messagesOf(data, ids));
    QVERIFY(rig.exposed);
    rig.selectAll();
    QCOMPARE(rig.board()->selectedCount(), ids.size());
    // Taken from the same clock as the deletion's timestamp and before the question is asked, so
    // the timestamp can be equal to it but never earlier.
    const qint64 before = ServerTime::currentMSecsSinceEpoch();
    rig.window->deleteMessageSLOTForTitle();
    DeleteMessage *popup = DeleteMessage::instance();
    QVERIFY(popup->isVisible());
    QCOMPARE(!popup->deleteOption()->isHidden(), optionShown);
    if (optionShown) {
        // The box comes ticked, so a user who just confirms deletes for the others as well;
        // clearing it is the deliberate step.
        QVERIFY(popup->deleteOption()->isChecked());
        popup->deleteOption()->setChecked(tick);
    }
    popup->deleteButton()->click();
    QVERIFY(!popup->isVisible());
    QCOMPARE(describeAll(*rig.recorder), commands);
    // Checks the parts describe() leaves out. For the channel and bot rows there are no such
    // payloads and the loop does nothing.
    for (const QVariant &payload : rig.recorder->payloads(CMD_DeleteMessage)) {
        const Message sent = payload.value<Message>();
        QCOMPARE(sent.majorType(), int(MessageMajorType::ControlMessage));
        QCOMPARE(sent.minorType(), int(MessageMinorType::MessageDeleted));
        QCOMPARE(sent.userId(), kMe);
        QVERIFY(MessageDeletedMessage(sent).deleteTimestamp() >= before);
    }
    // Holds for the bot row too: the selection ends on confirmation even when no command was sent.
    QVERIFY(!rig.board()->hasSelection());
    QVERIFY(!rig.window->title()->isSelectionMode());
}

// The popup counts what it asks about; a cancel keeps the selection. Its answer reaches only
// the window that asked last: one dismissed beside the popup in window A, then confirmed in
// window B, deletes in B alone.
void tst_ChatSelection::popupAsksAndAnswersOneWindow()
{
    {
        // In a block of its own, so that this rig's host is gone before the next host becomes the
        // popups' main window.
        WindowRig rig(userRow(), messagesOf(userRow(), {"p1", "p2", "o3", "p4", "o5"}));
        rig.selectAll();
        rig.window->deleteMessageSLOTForTitle();
        QCOMPARE(DeleteMessage::instance()->question(), QStringLiteral("Do you want to delete 5 selected messages?"));
        QCOMPARE(DeleteMessage::instance()->deleteOption()->text(), QStringLiteral("Delete for Ali"));
        // A cancel sends nothing and leaves all five messages selected, so the user can go on with
        // the same selection.
        DeleteMessage::instance()->cancelButton()->click();
        QCOMPARE(rig.recorder->size(), 0);
        QCOMPARE(rig.board()->selectedCount(), 5);
        QVERIFY(rig.window->title()->isSelectionMode());
    }

    QWidget host;
    host.resize(960, 600);
    PopupManager::setMainWindow(&host);
    // Two windows side by side on one host, at x 0 and 480, sharing the one popup. A is a
    // one-to-one chat and B a group, so the command shows which of them it came from.
    auto makeWindow = [&host](const ChatWidgetData &data, int x) {
        auto *window = new ChatWindow(&host);
        window->setGeometry(x, 0, 480, 600);
        window->setChatWidgetData(data);
        return window;
    };
    ChatWindow *a = makeWindow(userRow(), 0);
    ChatWindow *b = makeWindow(groupRow(MemberRole::Admin), 480);
    CommandRecorder fromA(a);
    CommandRecorder fromB(b);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    a->deleteMessageSLOT(messagesOf(userRow(), {"o1"}).first());
    QVERIFY(DeleteMessage::instance()->isVisible());
    // One message is asked about in the singular.
    QCOMPARE(DeleteMessage::instance()->question(), QStringLiteral("Do you want to delete 1 selected message?"));
    // Dismisses the popup without pressing either of its buttons, so A's question is left without
    // an answer when B asks the next one.
    QVERIFY(PopupManager::hideActivePopUp());
    b->deleteMessageSLOT(messagesOf(groupRow(MemberRole::Admin), {"o2"}).first());
    // The box is left ticked as it came, hence "for all" in the command expected from B.
    DeleteMessage::instance()->deleteButton()->click();
    QCOMPARE(fromA.size(), 0);
    QCOMPARE(describeAll(fromB), QStringList{"58 o2 for all to g1 as 2 in g1/2"});
    // Answered once: a later answer of the popup reaches no window.
    DeleteMessage::instance()->cancelClicked();
    // Calls the popup's answers directly, without its buttons, since it is no longer shown. The
    // total stays at the one command B has sent.
    DeleteMessage::instance()->deleteClicked();
    QCOMPARE(fromA.size() + fromB.size(), 1);
}

// When the core's answer takes a selected message off the board, the selection and the
// header's count follow; the others stay selected.
// The question for a partner's message offers no "delete for both" and keeps no room for
// it: the buttons follow the question as closely as for a question that never offered it,
// also right after one that did.
void tst_ChatSelection::questionFitsWhatItOffers()
{
    QWidget host;
    host.resize(960, 600);
    PopupManager::setMainWindow(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    DeleteMessage *popup = DeleteMessage::instance();
    popup->setDeleteForName(QStringLiteral("Ali"));
    const QList<Message> messages = messagesOf(userRow(), {"o1"});
    const QSet<Message> one(messages.cbegin(), messages.cend());
    // The distance from the bottom of the first label found in the popup, taken as the question,
    // to the top of the cancel button; the option sits in between when it is offered.
    const auto gapUnderTheQuestion = [popup] {
        return popup->cancelButton()->geometry().top() - popup->findChild<QLabel *>()->geometry().bottom();
    };
    // Measured first without the option, as the size to come back to. The popup is one shared
    // instance, so room made for the option in the second showing could otherwise remain in the
    // third.
    popup->showDeletePopup(false, one);
    const int height = popup->height();
    const int gap = gapUnderTheQuestion();
    popup->cancelClicked();
    popup->showDeletePopup(true, one);
    QVERIFY(popup->deleteOption()->isVisible());
    // Makes sure the option really takes up room; without that, the equal heights at the end would
    // prove nothing.
    QVERIFY(popup->height() > height);
    popup->cancelClicked();
    popup->showDeletePopup(false, one);
    QVERIFY(!popup->deleteOption()->isVisible());
    QCOMPARE(gapUnderTheQuestion(), gap);
    QCOMPARE(popup->height(), height);
    popup->cancelClicked();
}

// Removes a selected message the way the core's answer does, through the history and not through
// the window's own deletion. The selection and the header's count must drop the message, while the
// others stay selected.
void tst_ChatSelection::deletedMessagesLeaveTheSelection()
{
    WindowRig rig(userRow(), messagesOf(userRow(), {"p0", "o1", "p2"}));
    rig.selectAll();
    QCOMPARE(rig.board()->selectedCount(), 3);
    // Built by hand as the core would report it: the conversation, its type and the removed id,
    // wrapped as the content of a message.
    MessageDeletedMessage deleted;
    deleted.setConversationId(QStringLiteral("u1"));
    deleted.setConversationType(ConversationType::User);
    deleted.addMessageId(QStringLiteral("o1"));
    Message answer;
    answer.setContent(deleted);
    rig.window->history()->removeDeletedMessage(answer);
    // The bubble is gone from the history, so the rig's entry for row 1 must not be touched from
    // here on.
    QVERIFY(!rig.window->history()->messageWidget(QStringLiteral("o1")));
    QCOMPARE(idsOf(rig.board()->selectedMessages()), (QStringList{"p0", "p2"}));
    // The spaces around the number keep a count such as 12 or 20 from passing as 2.
    QVERIFY(rig.window->title()->forwardButton()->text().contains(QStringLiteral(" 2 ")));
}

void tst_ChatSelection::selectionMenu_data()
{
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("countAfterDeselect");

    // The test selects rows 0 to 2 of four. Deselecting row 1 leaves 2 selected; on row 3, which
    // was not selected, it changes nothing and leaves 3.
    const QStringList all{"Deselect", "Delete selected messages", "Forward selected messages"};
    QTest::newRow("on a selected message") << userRow() << 1 << all << 2;
    QTest::newRow("on one not selected") << userRow() << 3 << all << 3;
    QTest::newRow("no delete in a channel the user only reads")
        << channelRow(MemberRole::Member) << 1 << QStringList{"Deselect", "Forward selected messages"} << 2;
}

// While messages are selected a right click opens the selection's menu, whose deselect
// takes out only the message it was opened on.
void tst_ChatSelection::selectionMenu()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(int, clickedRow);
    QFETCH(QStringList, actions);
    QFETCH(int, countAfterDeselect);

    WindowRig rig(data, messagesOf(data, {"p0", "p1", "p2", "p3"}));
    BoardFixture::drag(rig.board(), rig.centre(0), rig.centre(2));
    QCOMPARE(rig.board()->selectedCount(), 3);
    // Filled while the right click is waiting for the menu, so it is complete by the time the call
    // returns. It stays empty if no menu opened, and the comparison then fails.
    QStringList shown;
    onNextMenu(&rig.host, [&shown](QMenu *menu) {
        shown = actionTexts(menu);
        // The first action is "Deselect" in each of the expected lists; the comparison after the
        // click confirms that it was the one triggered.
        menu->actions().first()->trigger();
    });
    rig.rightClick(clickedRow);
    QCOMPARE(shown, actions);
    QCOMPARE(rig.board()->selectedCount(), countAfterDeselect);
    // The header counts what is selected on its selection bar.
    QVERIFY(rig.window->title()->forwardButton()->text().contains(QStringLiteral(" %1 ").arg(countAfterDeselect)));
    QCOMPARE(rig.bubbles.at(clickedRow)->isSelected(), false);
}

void tst_ChatSelection::cancellingAPendingMessage_data()
{
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("commands");

    // Taking back is not bound to the right to delete: a plain group member, who may not delete
    // messages, still takes back an own pending one for all. The command is the same as for a
    // confirmed deletion for all.
    QTest::newRow("one-to-one: taken back for both") << userRow() << false
                                                    << QStringList{"58 o1 for all to u1 as 1 in u1/1"};
    QTest::newRow("group member: taken back for all") << groupRow(MemberRole::Member) << false
                                                     << QStringList{"58 o1 for all to g1 as 2 in g1/2"};
    QTest::newRow("bot chat: nothing to take back") << botRow() << false << QStringList();
    QTest::newRow("no message: nothing") << userRow() << true << QStringList();
}

// A message still waiting to go is taken back at once, without asking.
void tst_ChatSelection::cancellingAPendingMessage()
{
    QFETCH(ChatWidgetData, data);
    QFETCH(bool, empty);
    QFETCH(QStringList, commands);

    // The board holds o1 in the row with the empty message as well, so a cancel that fell back on
    // some shown message would be noticed.
    WindowRig rig(data, messagesOf(data, {"o1"}));
    rig.window->cancelSendSlot(empty ? Message() : rig.bubbles.first()->getMessage());
    QVERIFY(!DeleteMessage::instance()->isVisible());
    QCOMPARE(describeAll(*rig.recorder), commands);
}

// Forwarding the selection hands on the messages in send-time order and covers the window
// until the recipient is chosen; the cover swallows keys, ignores other buttons than the
// left one and keeps covering the window through a resize. Escape or a left click end it;
// the end of the forward state clears the selection.
void tst_ChatSelection::forwardingCoversTheWindow()
{
    const qint64 ten = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    // The given order differs from the send order on purpose: p0 is sent at 10:02, p1 at 10:00 and
    // p2 at 10:01, so the forwarded list has to read p1, p2, p0.
    QList<Message> messages = messagesOf(userRow(), {"p0", "p1", "p2"});
    messages[0].setSendTimeInGmt(ten + 120000);
    messages[1].setSendTimeInGmt(ten);
    messages[2].setSendTimeInGmt(ten + 60000);
    WindowRig rig(userRow(), messages);
    QSignalSpy forwarded(rig.window, &ChatWindow::forwardMessage);
    QSignalSpy exited(rig.window, &ChatWindow::exitForwardState);
    QVERIFY(!rig.window->isForwardStateVisible());

    rig.selectAll();
    rig.window->title()->forwardButton()->click();
    QCOMPARE(forwarded.count(), 1);
    QCOMPARE(idsOf(forwarded.first().first().value<QList<Message>>()), (QStringList{"p1", "p2", "p0"}));
    ForwardStateMessage *cover = rig.window->forwardOverlay();
    QVERIFY(cover);
    QVERIFY(rig.window->isForwardStateVisible());
    QCOMPARE(cover->geometry(), rig.window->rect());
    // The cover has to hold the focus, or keys would still reach the widgets beneath it.
    QCOMPARE(rig.host.focusWidget(), static_cast<QWidget *>(cover));
    // The selection is kept while the recipient is being chosen; only the end of the forward state
    // clears it.
    QCOMPARE(rig.board()->selectedCount(), 3);
    QCOMPARE(cover->label()->text(), QStringLiteral("Choose chat recipient"));

    // Watches that keys pressed on the cover do not reach the window as its own escape, not even
    // the Escape that ends the forwarding.
    QSignalSpy escapes(rig.window, &ChatWindow::escapePressed);
    QTest::keyClick(cover, Qt::Key_A);
    QTest::keyClick(cover, Qt::Key_Return);
    QTest::mouseClick(cover, Qt::RightButton);
    QVERIFY(rig.window->isForwardStateVisible());
    QCOMPARE(exited.count(), 0);
    QCOMPARE(escapes.count(), 0);

    // The host has no layout, so the window is resized by hand; following the window is then the
    // cover's own work.
    rig.host.resize(600, 500);
    rig.window->resize(rig.host.size());
    QCOMPARE(cover->geometry(), rig.window->rect());
    // Centred with each half rounded down by itself: in a cover of 600 by 500 the label starts at
    // 300 less half its width and 250 less half its height.
    QCOMPARE(cover->label()->pos(), QPoint(cover->width() / 2 - cover->label()->width() / 2,
                                           cover->height() / 2 - cover->label()->height() / 2));

    QTest::keyClick(cover, Qt::Key_Escape);
    QCOMPARE(exited.count(), 1);
    QVERIFY(!rig.window->isForwardStateVisible());
    QCOMPARE(escapes.count(), 0);
    // The side panel and main window answer the exit by ending the window's forward state.
    rig.window->onExitForwardState();
    QVERIFY(!rig.board()->hasSelection());
    QVERIFY(!rig.window->title()->isSelectionMode());

    // A bubble's own forward covers the window the same way; a left click ends it.
    rig.bubbles.at(0)->forwardMsg();
    // The second forward carries only the bubble's own message, as nothing is selected any more.
    // The same cover is shown again, which is why the pointer taken earlier still serves for the
    // click below.
    QCOMPARE(forwarded.count(), 2);
    QCOMPARE(idsOf(forwarded.last().first().value<QList<Message>>()), QStringList{"p0"});
    QVERIFY(rig.window->isForwardStateVisible());
    QTest::mouseClick(cover, Qt::LeftButton);
    QCOMPARE(exited.count(), 2);
    QVERIFY(!rig.window->isForwardStateVisible());
}

// Picking a recipient in the list hands the recipient's window the forwarded messages in
// send-time order, ready in its forward bar; the source window ends its forward state.
void tst_ChatSelection::recipientGetsTheMessagesInOrder()
{
    // Where the content panel would show the chat.
    QWidget stage;
    stage.resize(480, 600);
    SidePanel panel;
    panel.resize(400, 700);
    panel.setWindowMode(1);
    // The result is made for the filter the tab has at the moment and lists both chats, so that
    // each can be selected by its id below.
    ConversationFilterResult result(panel.conversationTab()->currentFilter());
    result.setRows({userRow(), groupRow(MemberRole::Member)});
    panel.setConversationFilterResult(result);
    // The source's window is taken from the list entry after the chat has been selected, as is the
    // recipient's further down.
    panel.conversationTab()->selectChat(QStringLiteral("u1"));
    ChatWindow *source = panel.conversationTab()->chatWidget(QStringLiteral("u1"))->chatWindow();
    QVERIFY(source);
    // Setting a new parent hides a widget, so the geometry and the parent come first and the
    // showing after them.
    source->setParent(&stage);
    source->setGeometry(stage.rect());
    stage.show();
    source->showChatWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(&stage));

    const qint64 ten = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    QList<Message> messages = messagesOf(userRow(), {"p0", "o1", "p2"});
    // Again out of order on purpose: o1 at 10:00, p2 at 10:01 and p0 at 10:02, so both the panel's
    // list and the recipient's bar must read o1, p2, p0.
    messages[0].setSendTimeInGmt(ten + 120000);
    messages[1].setSendTimeInGmt(ten);
    messages[2].setSendTimeInGmt(ten + 60000);
    for (const Message &m : messages)
        source->history()->insertMessage(m, false, Message());
    source->history()->board()->layout()->activate();
    // The row is an index into the messages as given, not into their order on the board; the
    // bubble is looked up by id each time.
    const auto centre = [source, &messages](int row) {
        ChatMessageWidget *bubble = source->history()->messageWidget(messages.at(row).messageId());
        return bubble->mapTo(source->history()->board(), bubble->rect().center());
    };
    // Shown by send time: o1 at the top, p0 at the bottom.
    BoardFixture::drag(source->history()->board(), centre(1), centre(0));
    QCOMPARE(source->selectedMessageCount(), 3);
    source->title()->forwardButton()->click();
    QVERIFY(panel.isForwardState());
    QCOMPARE(idsOf(panel.forwardList()), (QStringList{"o1", "p2", "p0"}));

    // While the panel is in its forward state, selecting a chat means choosing the recipient: it
    // hands over the messages and ends the state in the panel and in the source window.
    panel.conversationTab()->selectChat(QStringLiteral("g1"));
    ChatWindow *recipient = panel.conversationTab()->chatWidget(QStringLiteral("g1"))->chatWindow();
    QCOMPARE(idsOf(recipient->forwardBar()->messages()), (QStringList{"o1", "p2", "p0"}));
    QVERIFY(!recipient->forwardBar()->isHidden());
    QVERIFY(!panel.isForwardState());
    QVERIFY(!source->isForwardStateVisible());
    QCOMPARE(source->selectedMessageCount(), 0);
}

// The board with a selection and the header's selection page, and the forwarding cover,
// drawn as the user sees them, in both languages.
void tst_ChatSelection::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    // An ordinary run has no mode set. It starts a child that runs just this test with the mode
    // "compare" on a fixed screen in UTC, because the shown times and the size of the text would
    // otherwise vary between machines. The child carries on below.
    if (mode.isEmpty()) {
        QProcessEnvironment fixedZone;
        fixedZone.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction(),
                                                              QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                              QStringLiteral("compare"), fixedZone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    // Stops the text cursor from blinking, so that a shot does not depend on the moment it is
    // taken.
    QApplication::setCursorFlashTime(0);
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    // Collected instead of failing at the first, so that one run names every shot that differs.
    QStringList mismatches;
    for (const QString &language : {kEnglish, kPersian}) {
        useLanguage(language);
        const QString suffix = language == kEnglish ? QStringLiteral("en") : QStringLiteral("fa");
        // Two languages with and without the cover make four shots, named for example
        // "chatselection-forward-fa".
        for (const bool cover : {false, true}) {
            const ChatWidgetData data = userRow();
            QList<Message> messages = messagesOf(data, {"p0", "o1", "p2", "o3"});
            WindowRig rig(data, messages, QSize(480, 360));
            rig.host.setStyleSheet(ThemeHandler::instance()->styleSheet());
            QVERIFY(rig.exposed);
            rig.window->hideLoadingSign();
            // The drag takes rows 1 and 2 and the click adds row 3, so the shot shows three
            // selected bubbles next to one that is not.
            BoardFixture::drag(rig.board(), rig.centre(1), rig.centre(2));
            BoardFixture::click(rig.board(), rig.centre(3));
            QCOMPARE(rig.board()->selectedCount(), 3);
            if (cover)
                rig.window->title()->forwardButton()->click();
            // The header's slide to its selection page has ended.
            QTRY_VERIFY(!rig.window->title()->pages()->isSliding());
            // Page 1 is the header's selection page; the forwarding cover leaves it in place.
            QCOMPARE(rig.window->title()->pages()->currentIndex(), 1);
            const QString name = QStringLiteral("chatselection-%1-%2")
                                     .arg(cover ? QStringLiteral("forward") : QStringLiteral("selected"), suffix);
            // In the "update" mode the reference is written from this shot.
            if (!ScreenshotReference::matches(rig.host.grab().toImage(), references, name, mode == "update"))
                mismatches << name;
        }
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                   .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

// Makes the QApplication that the widgets need and runs the class's private slots as tests.
QTEST_MAIN(tst_ChatSelection)
#include "tst_chatselection.moc"
