#include "ChatOnCore.h"

#include "appearance/ThemeHandler.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindowTitle.h"
#include "chat/MessageBoard.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/SidePanel.h"
#include "conversationstore/ConversationListController.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/EditMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "shell/ContentPanel.h"
#include "support/CoreOnServers.h"
#include "support/MediaFixtures.h"
#include "localstack/ProsodyRig.h"
#include "support/UiRecords.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/FileUploadTestService.h"
#include "xmpp/ServerInfo.h"

#include "BoardFixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("sending-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("sending-bob-pw");
// A third account, whose chat with the user the forwarded messages come from.
const QString kThird = QStringLiteral("carol");
const QString kThirdPassword = QStringLiteral("sending-carol-pw");
const int kWaitMs = 20000;
const QSize kWindowSize(520, 600);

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
    for (ChatMessageContainer *container : window->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles()) {
            if (bubble->getMessage().messageBody() == text)
                return bubble->getMessage().messageId();
        }
    }
    return QString();
}

// The conversation list and the content panel of a main window on the user's core: the
// list's requests go to the core, the core's answers about messages come back to the list,
// which hands them to its entries' windows, and the chat the user picks shows in the
// content panel.
struct ListOnCore {
    ListOnCore(Manager *core, const QList<ChatWidgetData> &rows)
    {
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&panel);
        layout->addWidget(&content, 1);
        host.resize(960, 640);
        panel.setFixedWidth(400);
        panel.setWindowMode(1);
        QObject::connect(&panel, &SidePanel::command, core, &Manager::processCommand);
        QObject::connect(&content, &ContentPanel::command, core, &Manager::processCommand);
        QObject::connect(&panel, &SidePanel::showChatWindow, &content, &ContentPanel::setNewWidget);
        QObject::connect(core, &CommandReceiver::commandResponse, &panel, [this](Command command, const QVariant &value) {
            switch (command) {
            case CMD_MessageAdded:
            case CMD_EditMessage:
                panel.messageAdded(value.value<Message>());
                break;
            case CMD_MessagePairAdded:
                panel.messagePairAdded(value.value<MessagePair>());
                break;
            case CMD_MessageStateChanged:
                panel.messageStateChanged(value.value<MessageStateChange>());
                break;
            case CMD_ChatGetMessages:
                panel.chatMessageResponse(value.value<MessageReply>());
                break;
            default:
                break;
            }
        });
        ConversationFilterResult result(panel.conversationTab()->currentFilter());
        result.setRows(rows);
        panel.setConversationFilterResult(result);
        host.show();
    }

    // Picks the conversation in the list, as a click on its row does; its window, now shown.
    ChatWindow *pick(const QString &id)
    {
        panel.conversationTab()->selectChat(id);
        ChatWidget *entry = panel.conversationTab()->chatWidget(id);
        return entry && entry->hasChatWindow() ? entry->chatWindow() : nullptr;
    }

    // The list goes first: its entries take back their windows from the content panel, and
    // both panels leave the host before it could delete them as its children.
    QWidget host;
    ContentPanel content;
    SidePanel panel;
};

} // namespace

// Two accounts on the private chat server, as a user sees them: the user's whole core with a
// conversation entry and its chat window, typed into like a user would, against the
// partner's messaging client, whose own window is fed what arrives; the test server serves
// the web API, the chat archive and the file uploads.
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
    QString user() const { return web.service.issuedUsername(); }
    ServerInfo peerRecord(const QString &name, const QString &password) const;
    // Types into A's composer and presses Enter.
    void typeAndSend(const QString &text);
    // The conversation's row as the core's list has it now, once it holds a draft.
    ChatWidgetData rowWithDraft() const;

    ProsodyRig rig;
    WebApiServerRig web;
    ChatArchiveTestService archive{&web.server, &web.service};
    FileUploadTestService files{&web.server, &web.service};
    MediaFixtures media;
    std::unique_ptr<ChatPeer> peer;
    std::unique_ptr<ChatPeer> third;
    std::unique_ptr<CoreOnServers> core;
    std::unique_ptr<ChatOnCore> chatA;
    // The partner's window on the user's conversation, fed what the partner's client gets.
    std::unique_ptr<ChatWindow> windowB;
    QString hiId;
};

void tst_ChatSendingFlow::initTestCase()
{
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));
    QVERIFY2(rig.addAccount(kThird, kThirdPassword), qPrintable(rig.errorString()));
    Globals::setToken(web.service.issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    ThemeHandler::instance();
    core = std::make_unique<CoreOnServers>();
    QVERIFY(core->start());
    peer = std::make_unique<ChatPeer>();
    QVERIFY(peer->signIn(peerRecord(kPeer, kPeerPassword)));
    third = std::make_unique<ChatPeer>();
    QVERIFY(third->signIn(peerRecord(kThird, kThirdPassword)));

    chatA = std::make_unique<ChatOnCore>(&core->manager, UiRecords::row(kPeer, ConversationType::User));
    chatA->resize(kWindowSize);
    chatA->window()->showChatWindow(true);
    windowB = std::make_unique<ChatWindow>();
    windowB->resize(kWindowSize);
    windowB->setChatWidgetData(UiRecords::row(user(), ConversationType::User));
    windowB->showChatWindow(false);
    // A one-to-one message names its recipient as its chat; the partner's core files it under
    // its writer, as done here.
    connect(&peer->client, &KelvaniXMPPClient::receivedKelvani, windowB.get(), [this](Message message) {
        message.setFrom(message.userId());
        windowB->addNewMessage(message);
    });
}

void tst_ChatSendingFlow::cleanupTestCase()
{
    chatA.reset();
    windowB.reset();
    core.reset();
    peer.reset();
    third.reset();
}

ServerInfo tst_ChatSendingFlow::peerRecord(const QString &name, const QString &password) const
{
    ServerInfo info;
    info.fromJson(rig.serverRecord(name, password, QStringLiteral("tls"), QStringLiteral("plain")));
    return info;
}

void tst_ChatSendingFlow::typeAndSend(const QString &text)
{
    CustomTextEdit *input = chatA->window()->composer()->input();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
}

ChatWidgetData tst_ChatSendingFlow::rowWithDraft() const
{
    for (const ConversationFilterResult &result : core->payloads<ConversationFilterResult>(CMD_ConversationFilter)) {
        for (const ChatWidgetData &row : result.rows()) {
            if (row.conversationId() == kPeer && row.conversation().hasDraft())
                return row;
        }
    }
    return ChatWidgetData();
}

// Pins the main road: "hi" and Enter in A's window reaches the partner as one text from the
// user, with the id the core gave it.
void tst_ChatSendingFlow::typedTextReachesThePartner()
{
    core->answers.clear();
    peer->arrived.clear();
    typeAndSend(QStringLiteral("hi"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::Text).isEmpty(); }));
    const Message arrived = lastArrived(*peer, MessageMinorType::Text);
    QCOMPARE(arrived.messageBody(), QStringLiteral("hi"));
    QCOMPARE(arrived.userId(), user());
    hiId = arrived.messageId();
    QVERIFY(!hiId.isEmpty());
    QVERIFY(core->pairIds().contains(hiId));
    // The sender's bubble came with the core's answer, the partner's with the message.
    QVERIFY(chatA->window()->messageWidget(hiId));
    QVERIFY(windowB->messageWidget(hiId));
    QCOMPARE(windowB->messageWidget(hiId)->getMessage().messageBody(), QStringLiteral("hi"));
}

// Pins a reply and an edit from A's window: the answer carries the quoted id, the edit
// reaches the partner as the edit notice of that message with the new text.
void tst_ChatSendingFlow::replyAndEditReachThePartner()
{
    QVERIFY(!hiId.isEmpty());
    Message hi(MessageMajorType::SimpleChat, user(), kPeer, QStringLiteral("hi"));
    hi.setMessageId(hiId);
    peer->arrived.clear();
    chatA->window()->replyMessage(hi);
    QVERIFY(chatA->window()->replyBar()->isVisible());
    typeAndSend(QStringLiteral("about hi"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::Text).isEmpty(); }));
    const Message answer = lastArrived(*peer, MessageMinorType::Text);
    QCOMPARE(answer.messageBody(), QStringLiteral("about hi"));
    QCOMPARE(answer.replyOnMessageId(), hiId);
    QVERIFY(windowB->messageWidget(answer.messageId()));
    QCOMPARE(windowB->messageWidget(answer.messageId())->getMessage().replyOnMessageId(), hiId);

    chatA->window()->editMessage(hi);
    chatA->window()->composer()->clearInput();
    typeAndSend(QStringLiteral("hi there"));
    QVERIFY(waitFor([&] { return !lastArrived(*peer, MessageMinorType::EditMessage).isEmpty(); }));
    const EditMessage edit(lastArrived(*peer, MessageMinorType::EditMessage));
    QCOMPARE(edit.secondaryMessageId(), hiId);
    QCOMPARE(edit.editedText(), QStringLiteral("hi there"));
    // The core's answer to the edit changes the sender's bubble in place.
    QVERIFY(waitFor([&] {
        return chatA->window()->messageWidget(hiId)->getMessage().messageBody() == QStringLiteral("hi there");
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
    QVERIFY(waitFor([&] { return chatA->window()->messageWidget(id) != nullptr; }));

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
    core->answers.clear();
    QVERIFY(peer->send(edit, user()));

    QVERIFY(waitFor([&] {
        return chatA->window()->messageWidget(id)->getMessage().messageBody() == QStringLiteral("better words from bob");
    }));
    QCOMPARE(chatA->window()->messageWidget(id)->getMessage().condition(), int(MessageCondition::Edited));
    // The core announces an edit only once it has stored the changed message.
    const QList<Message> announced = core->payloads<Message>(CMD_EditMessage);
    QCOMPARE(announced.size(), 1);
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

    chatA->window()->sendImageFile(FilesSenderWidget::ImageFile, QStringLiteral("a view"), picture);
    chatA->window()->sendPushtoTalkFile(voice, 2);
    int pending = 0;
    for (ChatMessageContainer *container : chatA->window()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles())
            pending += bubble->uploadRequest().isEmpty() ? 0 : 1;
    }
    QCOMPARE(pending, 2);
    QVERIFY(waitFor([&] { return peer->arrivedOfMinorType(MessageMinorType::File).size() == 2; }, 2 * kWaitMs));
    QCOMPARE(files.storedFiles().size(), 2);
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
    for (const auto &stored : files.storedFiles())
        storedUrls << stored.fileUrl;
    QVERIFY(storedUrls.contains(photo.getFileUrl()));
    QVERIFY(storedUrls.contains(recording.getFileUrl()));
    QVERIFY(photo.getFileUrl() != recording.getFileUrl());
    for (const Message &file : arrived)
        QVERIFY(windowB->messageWidget(file.messageId()));
}

// Pins forwarding on the real road: three messages of the chat with a third account, the
// user's and then two of its own, selected on the board from the newest up, forwarded from
// the header, the partner's chat picked in the list, and Enter in its window sends them:
// the partner gets them in send-time order, each naming where it came from.
void tst_ChatSendingFlow::forwardedMessagesReachThePartnerInOrder()
{
    ListOnCore list(&core->manager, {UiRecords::row(kThird, ConversationType::User),
                                     UiRecords::row(kPeer, ConversationType::User)});
    ChatWindow *source = list.pick(kThird);
    QVERIFY(source);
    QVERIFY(QTest::qWaitForWindowExposed(&list.host));

    // Stamped after every message the window shows: on a loaded machine the clock may give
    // the same millisecond again, and a tie would be placed by arrival.
    const auto fromThird = [&](const QString &text) {
        qint64 newest = 0;
        for (ChatMessageContainer *container : source->dayContainers()) {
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
        const ChatMessageWidget *bubble = source->messageWidget(mine);
        const int state = bubble ? bubble->getMessage().state() : MessageState::None;
        return state == MessageState::Sent || state == MessageState::Seen;
    }));
    const QString first = fromThird(QStringLiteral("then carol"));
    QVERIFY(waitFor([&] { return source->messageWidget(first) != nullptr; }));
    const QString last = fromThird(QStringLiteral("carol again"));
    QVERIFY(waitFor([&] { return source->messageWidget(last) != nullptr; }));
    const auto centre = [source](const QString &id) {
        ChatMessageWidget *bubble = source->messageWidget(id);
        return bubble->mapTo(source->board(), bubble->rect().center());
    };
    // The bubbles settle after their state and sender lines arrive: the drag starts only
    // once two looks in a row find them where they were.
    QPoint lastAt;
    QPoint mineAt;
    const auto settled = [&] {
        source->board()->layout()->activate();
        const bool same = centre(last) == lastAt && centre(mine) == mineAt;
        lastAt = centre(last);
        mineAt = centre(mine);
        return same;
    };
    QTRY_VERIFY(settled());
    BoardFixture::drag(source->board(), lastAt, mineAt);
    QCOMPARE(source->selectedMessageCount(), 3);
    source->title()->forwardButton()->click();
    QVERIFY(list.panel.isForwardState());
    QVERIFY(source->isForwardStateVisible());

    ChatWindow *recipient = list.pick(kPeer);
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
// conversation's draft when the chat is left; the chat closed, the list asked again as the
// conversation tab asks it, and a window opened on the row the core now has shows it.
void tst_ChatSendingFlow::draftSurvivesClosingTheChat()
{
    core->answers.clear();
    QTest::keyClicks(chatA->window()->composer()->input(), QStringLiteral("unfinished words"));
    chatA->window()->hideChatWindow();
    chatA.reset();
    QVERIFY(waitFor([&] {
        core->manager.processCommand(CMD_ConversationFilter,
                                     QVariant::fromValue(ConversationFilter(ConversationListController::AllTab, 0, 20)));
        return !rowWithDraft().conversationId().isEmpty();
    }));

    ChatOnCore reopened(&core->manager, rowWithDraft());
    reopened.window()->showChatWindow(true);
    QCOMPARE(reopened.window()->composer()->input()->getMessage(), QStringLiteral("unfinished words"));
}

QTEST_MAIN(tst_ChatSendingFlow)
#include "tst_chatsendingflow.moc"
