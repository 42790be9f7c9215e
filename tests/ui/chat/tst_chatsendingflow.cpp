#include "ChatOnCore.h"

#include "appearance/ThemeHandler.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "composer/MessageEditingWidget.h"
#include "conversationstore/ConversationListController.h"
#include "model/control/EditMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationType.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "support/CoreOnServers.h"
#include "support/MediaFixtures.h"
#include "localstack/ProsodyRig.h"
#include "support/UiRecords.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/FileUploadTestService.h"
#include "xmpp/ServerInfo.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("sending-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("sending-bob-pw");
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
    void pictureAndVoiceAreUploadedThenSent();
    void draftSurvivesClosingTheChat();

private:
    QString user() const { return web.service.issuedUsername(); }
    ServerInfo peerRecord() const;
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
    Globals::setToken(web.service.issuedToken());
    Globals::setHashMethod(QStringLiteral("SHA256"));
    ThemeHandler::instance();
    core = std::make_unique<CoreOnServers>();
    QVERIFY(core->start());
    peer = std::make_unique<ChatPeer>();
    QVERIFY(peer->signIn(peerRecord()));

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
}

ServerInfo tst_ChatSendingFlow::peerRecord() const
{
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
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
    const QList<Message> arrived = peer->arrivedOfMinorType(MessageMinorType::File);
    const FileMessage photo(arrived.at(0));
    const FileMessage recording(arrived.at(1));
    QCOMPARE(arrived.at(0).messageBody(), QStringLiteral("a view"));
    QCOMPARE(photo.getFileType(), int(MessageFileType::Image));
    QCOMPARE(photo.getFileUrl(), files.storedFiles().at(0).fileUrl);
    QCOMPARE(recording.getFileType(), int(MessageFileType::PushToTalk));
    QCOMPARE(recording.getFileUrl(), files.storedFiles().at(1).fileUrl);
    for (const Message &file : arrived)
        QVERIFY(windowB->messageWidget(file.messageId()));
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
