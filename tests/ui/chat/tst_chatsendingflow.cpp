#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/MessageBoard.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/control/EditMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"
#include "support/MediaFixtures.h"
#include "support/UiRecords.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/FileUploadTestService.h"

#include "BoardFixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("bob");
// A third account, whose chat with the user the forwarded messages come from.
const QString kThird = QStringLiteral("carol");
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kWindowSize(520, 600);
const QSize kMainWindowSize(960, 640);

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// The newest message of a minor type that arrived at the partner; empty when none did.
Message lastArrived(const ChatPeer &peer, int minorType)
{
    const QList<Message> found = peer.arrivedOfMinorType(minorType);
    return found.isEmpty() ? Message() : found.last();
}

// The id of the bubble the window shows with `text`; empty when it shows none.
QString shownIdOf(ChatWindow *window, const QString &text)
{
    for (ChatMessageContainer *container : window->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles()) {
            if (bubble->getMessage().messageBody() == text)
                return bubble->getMessage().messageId();
        }
    }
    return QString();
}

} // namespace

// Two accounts on the private chat server, as a user sees them: the whole program signed in
// with a chat window on the partner, typed into like a user would, against the partner's
// messaging client, whose own window is fed what arrives; the test server serves the web
// API, the chat archive and the file uploads.
class tst_ChatSendingFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedTextReachesThePartner();
    void replyAndEditReachThePartner();
    void partnersEditIsApplied();
    void pictureAndVoiceAreUploadedThenSent();
    void forwardedMessagesReachThePartnerInOrder();
    void draftSurvivesClosingTheChat();

private:
    QString user() const { return m_servers.user(); }
    // The user's window on the chat with the partner, shown by the program.
    ChatWindow *chatA() { return m_servers.shownChat(kPeer) ? m_servers.shownChat(kPeer) : m_servers.openChat(kPeer); }
    // Types into A's composer and presses Enter.
    void typeAndSend(const QString &text);

    DesktopOnServers m_servers;
    std::unique_ptr<ChatArchiveTestService> archive;
    std::unique_ptr<FileUploadTestService> files;
    MediaFixtures media;
    ChatPeer *peer = nullptr;
    ChatPeer *third = nullptr;
    // The partner's window on the user's conversation, fed what the partner's client gets.
    std::unique_ptr<ChatWindow> windowB;
    QString hiId;
};

void tst_ChatSendingFlow::initTestCase()
{
    archive = std::make_unique<ChatArchiveTestService>(&m_servers.program.rig->server, &m_servers.program.rig->service);
    files = std::make_unique<FileUploadTestService>(&m_servers.program.rig->server, &m_servers.program.rig->service);
    QString error;
    QVERIFY2(m_servers.start({kPeer, kThird}, kMainWindowSize, &error), qPrintable(error));
    peer = m_servers.peer(kPeer);
    third = m_servers.peer(kThird);
    QVERIFY(chatA());

    windowB = std::make_unique<ChatWindow>();
    windowB->resize(kWindowSize);
    windowB->setChatWidgetData(UiRecords::row(user(), ConversationType::User));
    windowB->showChatWindow(false);
    // A one-to-one message names its recipient as its chat; the partner's core files it under
    // its writer, as done here.
    connect(&peer->client, &KelvaniXMPPClient::receivedKelvani, windowB.get(), [this](Message message) {
        message.setFrom(message.userId());
        windowB->history()->addNewMessage(message);
    });
    QVERIFY(DesktopOnServers::activate(m_servers.window()));
}

void tst_ChatSendingFlow::cleanupTestCase()
{
    windowB.reset();
}

void tst_ChatSendingFlow::typeAndSend(const QString &text)
{
    CustomTextEdit *input = chatA()->composer()->input();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

// Pins the main road: "hi" and Enter in A's window reaches the partner as one text from the
// user, with the id the core gave it.
void tst_ChatSendingFlow::typedTextReachesThePartner()
{
    m_servers.answers.clear();
    peer->arrived.clear();
    typeAndSend(QStringLiteral("hi"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::Text).isEmpty(); }));
    const Message arrived = lastArrived(*peer, MessageMinorType::Text);
    QCOMPARE(arrived.messageBody(), QStringLiteral("hi"));
    QCOMPARE(arrived.userId(), user());
    hiId = arrived.messageId();
    QVERIFY(!hiId.isEmpty());
    QVERIFY(m_servers.pairIds().contains(hiId));
    // The sender's bubble came with the core's answer, the partner's with the message.
    QVERIFY(chatA()->history()->messageWidget(hiId));
    QVERIFY(windowB->history()->messageWidget(hiId));
    QCOMPARE(windowB->history()->messageWidget(hiId)->getMessage().messageBody(), QStringLiteral("hi"));
}

// Pins a reply and an edit from A's window: the answer carries the quoted id, the edit
// reaches the partner as the edit notice of that message with the new text.
void tst_ChatSendingFlow::replyAndEditReachThePartner()
{
    QVERIFY(!hiId.isEmpty());
    Message hi(MessageMajorType::SimpleChat, user(), kPeer, QStringLiteral("hi"));
    hi.setMessageId(hiId);
    peer->arrived.clear();
    chatA()->replyMessage(hi);
    QVERIFY(chatA()->replyBar()->isVisible());
    typeAndSend(QStringLiteral("about hi"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::Text).isEmpty(); }));
    const Message answer = lastArrived(*peer, MessageMinorType::Text);
    QCOMPARE(answer.messageBody(), QStringLiteral("about hi"));
    QCOMPARE(answer.replyOnMessageId(), hiId);
    QVERIFY(windowB->history()->messageWidget(answer.messageId()));
    QCOMPARE(windowB->history()->messageWidget(answer.messageId())->getMessage().replyOnMessageId(), hiId);

    chatA()->editMessage(hi);
    chatA()->composer()->clearInput();
    typeAndSend(QStringLiteral("hi there"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::EditMessage).isEmpty(); }));
    const EditMessage edit(lastArrived(*peer, MessageMinorType::EditMessage));
    QCOMPARE(edit.secondaryMessageId(), hiId);
    QCOMPARE(edit.editedText(), QStringLiteral("hi there"));
    // The core's answer to the edit changes the sender's bubble in place.
    QVERIFY(waitFor([&] {
        return chatA()->history()->messageWidget(hiId)->getMessage().messageBody() == QStringLiteral("hi there");
    }));
}

// Pins the applying of an edit on the receiving side: the partner edits its own message in
// its window, the edit goes out as a window builds it, and the user's core, receiving it,
// stores the new text and changes the shown bubble in place. The user's core stands for the
// receiving one: a process holds one signed-in session (user, token and stores are
// process-wide), so the partner is a messaging client with a window, not a second core.
void tst_ChatSendingFlow::partnersEditIsApplied()
{
    Message words(MessageMajorType::SimpleChat, kPeer, QString(), QStringLiteral("words from bob"));
    words.generateMessageId();
    words.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    QVERIFY(peer->send(words, user()));
    words.setFrom(user());
    const QString id = words.messageId();
    QVERIFY(waitFor([&] { return chatA()->history()->messageWidget(id) != nullptr; }));

    QSignalSpy commands(windowB.get(), &ChatWindow::command);
    windowB->show();
    windowB->editMessage(words);
    CustomTextEdit *input = windowB->composer()->input();
    windowB->composer()->clearInput();
    QTest::keyClicks(input, QStringLiteral("better words from bob"));
    QTest::keyClick(input, Qt::Key_Return);
    Message edit;
    for (const QList<QVariant> &call : commands) {
        if (call.at(0).value<Command>() == CMD_EditMessage)
            edit = call.at(1).value<QVariant>().value<Message>();
    }
    QCOMPARE(edit.minorType(), int(MessageMinorType::EditMessage));
    m_servers.answers.clear();
    QVERIFY(peer->send(edit, user()));

    QVERIFY(waitFor([&] {
        return chatA()->history()->messageWidget(id)->getMessage().messageBody() == QStringLiteral("better words from bob");
    }));
    QCOMPARE(chatA()->history()->messageWidget(id)->getMessage().condition(), int(MessageCondition::Edited));
    // The core announces an edit only once it has stored the changed message. The log hears
    // the core on its own queued road, which the window's batched answers may pass.
    QTRY_COMPARE(m_servers.payloads<Message>(CMD_EditMessage).size(), 1);
    const QList<Message> announced = m_servers.payloads<Message>(CMD_EditMessage);
    QCOMPARE(announced.first().messageId(), id);
    QCOMPARE(announced.first().messageBody(), QStringLiteral("better words from bob"));
    QCOMPARE(announced.first().userId(), kPeer);
}

// Pins files from A's window: a picture sent from the send-files dialog and a recorded
// voice message are uploaded to the file server and then reach the partner as file messages
// naming the stored files, the voice message with its type.
void tst_ChatSendingFlow::pictureAndVoiceAreUploadedThenSent()
{
    const QString picture = media.folder() + QStringLiteral("/photo.png");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    const QString voice = media.tone(QStringLiteral("voice.m4a"), 1.5);
    QVERIFY(!voice.isEmpty());
    peer->arrived.clear();

    chatA()->sendImageFile(FilesSenderWidget::ImageFile, QStringLiteral("a view"), picture);
    chatA()->sendPushtoTalkFile(voice, 2);
    int pending = 0;
    for (ChatMessageContainer *container : chatA()->history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles())
            pending += bubble->uploadRequest().isEmpty() ? 0 : 1;
    }
    QCOMPARE(pending, 2);
    QVERIFY(waitFor([&] { return peer->arrivedOfMinorType(MessageMinorType::File).size() == 2; }, 2 * kWaitMs));
    QCOMPARE(files->storedFiles().size(), 2);
    // Both uploads run at once: either may finish, and be sent, first.
    QList<Message> arrived = peer->arrivedOfMinorType(MessageMinorType::File);
    if (FileMessage(arrived.at(0)).getFileType() == int(MessageFileType::PushToTalk))
        arrived.swapItemsAt(0, 1);
    const FileMessage photo(arrived.at(0));
    const FileMessage recording(arrived.at(1));
    QCOMPARE(arrived.at(0).messageBody(), QStringLiteral("a view"));
    QCOMPARE(photo.getFileType(), int(MessageFileType::Image));
    QCOMPARE(recording.getFileType(), int(MessageFileType::PushToTalk));
    // Sent with the one space that stands for no caption; the partner reads it as none
    // (its parser keeps no text made of white space alone), so its texts name the kind.
    QVERIFY(arrived.at(1).messageBody().trimmed().isEmpty());
    QStringList storedUrls;
    for (const auto &stored : files->storedFiles())
        storedUrls << stored.fileUrl;
    QVERIFY(storedUrls.contains(photo.getFileUrl()));
    QVERIFY(storedUrls.contains(recording.getFileUrl()));
    QVERIFY(photo.getFileUrl() != recording.getFileUrl());
    for (const Message &file : arrived)
        QVERIFY(windowB->history()->messageWidget(file.messageId()));
}

// Pins forwarding on the real road: three messages of the chat with a third account, the
// user's and then two of its own, selected on the board from the newest up, forwarded from
// the header, the partner's chat picked in the list, and Enter in its window sends them:
// the partner gets them in send-time order, each naming where it came from.
void tst_ChatSendingFlow::forwardedMessagesReachThePartnerInOrder()
{
    ChatWindow *source = m_servers.openChat(kThird);
    QVERIFY(source);

    // Stamped after every message the window shows: on a loaded machine the clock may give
    // the same millisecond again, and a tie would be placed by arrival.
    const auto fromThird = [&](const QString &text) {
        qint64 newest = 0;
        for (ChatMessageContainer *container : source->history()->dayContainers()) {
            for (const ChatMessageWidget *bubble : container->orderedBubbles())
                newest = qMax(newest, bubble->getMessage().sendTimeInGmt());
        }
        Message m(MessageMajorType::SimpleChat, kThird, QString(), text);
        m.generateMessageId();
        m.setSendTimeInGmt(qMax(ServerTime::currentMSecsSinceEpoch(), newest + 1));
        return third->send(m, user()) ? m.messageId() : QString();
    };
    QTest::keyClicks(source->composer()->input(), QStringLiteral("mine first"));
    QTest::keyClick(source->composer()->input(), Qt::Key_Return);
    QVERIFY(waitFor([&] { return !shownIdOf(source, QStringLiteral("mine first")).isEmpty(); }));
    const QString mine = shownIdOf(source, QStringLiteral("mine first"));
    // The user's message takes its final time when it is written to the server; the third
    // writes only after that.
    QVERIFY(waitFor([&] {
        const ChatMessageWidget *bubble = source->history()->messageWidget(mine);
        const int state = bubble ? bubble->getMessage().state() : MessageState::None;
        return state == MessageState::Sent || state == MessageState::Seen;
    }));
    const QString first = fromThird(QStringLiteral("then carol"));
    QVERIFY(waitFor([&] { return source->history()->messageWidget(first) != nullptr; }));
    const QString last = fromThird(QStringLiteral("carol again"));
    QVERIFY(waitFor([&] { return source->history()->messageWidget(last) != nullptr; }));
    const auto centre = [source](const QString &id) {
        ChatMessageWidget *bubble = source->history()->messageWidget(id);
        return bubble->mapTo(source->history()->board(), bubble->rect().center());
    };
    // The bubbles settle after their state and sender lines arrive: the drag starts only
    // once two looks in a row find them where they were.
    QPoint lastAt;
    QPoint mineAt;
    const auto settled = [&] {
        source->history()->board()->layout()->activate();
        const bool same = centre(last) == lastAt && centre(mine) == mineAt;
        lastAt = centre(last);
        mineAt = centre(mine);
        return same;
    };
    QTRY_VERIFY(settled());
    BoardFixture::drag(source->history()->board(), lastAt, mineAt);
    QCOMPARE(source->selectedMessageCount(), 3);
    source->title()->forwardButton()->click();
    QVERIFY(m_servers.sidePanel()->isForwardState());
    QVERIFY(source->isForwardStateVisible());

    // The partner's chat picked in the list, as a click on its row does.
    m_servers.tab()->selectChat(kPeer);
    ChatWindow *recipient = m_servers.shownChat(kPeer);
    QVERIFY(recipient);
    QVERIFY(!source->isForwardStateVisible());
    QCOMPARE(recipient->forwardBar()->messages().size(), 3);
    peer->arrived.clear();
    QTest::keyClick(recipient->composer()->input(), Qt::Key_Return);
    // A message the client judged unacknowledged is written again with its id; the partner
    // keeps the first of each, as a core does.
    const auto distinct = [&] {
        QList<Message> once;
        QSet<QString> ids;
        for (const Message &m : peer->arrivedOfMinorType(MessageMinorType::Text)) {
            if (!ids.contains(m.messageId())) {
                ids.insert(m.messageId());
                once << m;
            }
        }
        return once;
    };
    QVERIFY(waitFor([&] { return distinct().size() == 3; }));

    const QList<Message> arrived = distinct();
    const QStringList bodies{arrived.at(0).messageBody(), arrived.at(1).messageBody(), arrived.at(2).messageBody()};
    QCOMPARE(bodies, (QStringList{"mine first", "then carol", "carol again"}));
    const QStringList origins{arrived.at(0).forwardMessageId(), arrived.at(1).forwardMessageId(),
                              arrived.at(2).forwardMessageId()};
    QCOMPARE(origins, (QStringList{mine, first, last}));
    const QStringList writers{arrived.at(0).forwardUserId(), arrived.at(1).forwardUserId(),
                              arrived.at(2).forwardUserId()};
    QCOMPARE(writers, (QStringList{user(), kThird, kThird}));
    for (const Message &m : arrived) {
        QCOMPARE(m.userId(), user());
        QCOMPARE(m.forwardGroupType(), int(ConversationType::User));
        QVERIFY(!origins.contains(m.messageId()));
    }
    QVERIFY(recipient->forwardBar()->isHidden());
}

// Pins the draft's way through the core: text typed in A's window is kept as the
// conversation's draft when the chat is left with Escape; the list asked again, and the
// chat's window given up as the list gives up the windows of chats opened long ago, a
// window opened again on the row the list now has shows it.
void tst_ChatSendingFlow::draftSurvivesClosingTheChat()
{
    QTest::keyClicks(chatA()->composer()->input(), QStringLiteral("unfinished words"));
    m_servers.answers.clear();
    QTest::keyClick(m_servers.window(), Qt::Key_Escape);
    QVERIFY(m_servers.window()->contentPanel()->hasNoChatWindow());
    // The core's list holds the chat's row with its draft.
    const auto draftStored = [this] {
        for (const ConversationFilterResult &result : m_servers.payloads<ConversationFilterResult>(CMD_ConversationFilter)) {
            for (const ChatWidgetData &row : result.rows()) {
                if (row.conversationId() == kPeer && row.conversation().hasDraft())
                    return true;
            }
        }
        return false;
    };
    // The list asks again, as the tab asks it on a switch or a scroll.
    QVERIFY(QTest::qWaitFor([this, &draftStored] {
        m_servers.tab()->filterConversations(m_servers.tab()->activeTab());
        return draftStored();
    }, kWaitMs));
    ChatWidget *entry = m_servers.tab()->chatWidget(kPeer);
    QVERIFY(entry);
    entry->releaseChatWindow();
    QVERIFY(!entry->hasChatWindow());

    ChatWindow *reopened = m_servers.openChat(kPeer);
    QVERIFY(reopened);
    QCOMPARE(reopened->composer()->input()->getMessage(), QStringLiteral("unfinished words"));
}

QTEST_MAIN(tst_ChatSendingFlow)
#include "tst_chatsendingflow.moc"
