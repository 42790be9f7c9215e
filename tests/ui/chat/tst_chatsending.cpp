#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/MessageBoard.h"
#include "composer/CreatePollWidget.h"
#include "composer/FilePreviewWidget.h"
#include "composer/FilesSenderWidget.h"
#include "composer/MessageEditingWidget.h"
#include "files/UploadManager.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiSession.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/control/EditMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/UISetting.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/MemberRole.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStickerInfo.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "support/CommandRecorder.h"
#include "support/UiRecords.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QPair>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kMe = QStringLiteral("me");
const QSize kWindowSize(480, 480);

ChatWidgetData rowOfKind(int type, MemberRole::Type role = MemberRole::Owner, QString id = QString())
{
    if (id.isEmpty())
        id = QStringList{QString(), QStringLiteral("u1"), QStringLiteral("g1"), QStringLiteral("n1"),
                         QStringLiteral("b1")}
                 .value(type);
    ChatWidgetData data = UiRecords::row(id, type);
    if (type == ConversationType::Channel) {
        ChannelInfo channel = data.channelInfo();
        channel.setMyRole(role);
        data.setChannelInfo(channel);
    }
    return data;
}

// A peer's message of the bound conversation, with an id, as the board would show it.
Message peerMessage(const ChatWidgetData &data, const QString &id, const QString &text = QStringLiteral("hello"))
{
    Message message = UiRecords::textMessage(data.conversationId(), id, text);
    message.setMajorType(toRequestType(data.conversationType()));
    message.setUserId(QStringLiteral("peer"));
    return message;
}

Message ownMessage(const ChatWidgetData &data, const QString &id, const QString &text)
{
    Message message = peerMessage(data, id, text);
    message.setUserId(kMe);
    return message;
}

Message fileMessage(const ChatWidgetData &data, const QString &id)
{
    Message message = ownMessage(data, id, QStringLiteral("caption"));
    message.setMinorType(MessageMinorType::File);
    return message;
}

// One window bound to a conversation and shown, with what it asks of the core.
struct OpenChat
{
    explicit OpenChat(const ChatWidgetData &data)
    {
        window.resize(kWindowSize);
        window.setChatWidgetData(data);
        window.showChatWindow(false);
        commands.clear();
    }

    CustomTextEdit *input() { return window.composer()->input(); }
    void type(const QString &text) { QTest::keyClicks(input(), text); }
    void enter() { QTest::keyClick(input(), Qt::Key_Return); }
    QList<Message> sent() const
    {
        QList<Message> messages;
        for (const QVariant &payload : commands.payloads(CMD_SendMessage))
            messages << payload.value<Message>();
        return messages;
    }

    ChatWindow window;
    CommandRecorder commands{&window};
};

// Puts the messages on the chat's board through its history, each at its send time, and
// makes the window the active one, as a window the user types in is.
bool showOnBoard(OpenChat &chat, const QList<QPair<Message, qint64>> &messages)
{
    for (const auto &placed : messages) {
        Message timed = placed.first;
        timed.setSendTimeInGmt(placed.second);
        if (!chat.window.history()->insertMessage(timed, false, Message()))
            return false;
    }
    chat.window.activateWindow();
    return QTest::qWaitForWindowActive(&chat.window);
}

// Peer messages after `from`, enough to push what came before out of a view at the bottom.
QList<QPair<Message, qint64>> fillers(const ChatWidgetData &data, qint64 from)
{
    QList<QPair<Message, qint64>> messages;
    for (int i = 0; i < 30; ++i)
        messages.append({peerMessage(data, QStringLiteral("filler-%1").arg(i)), from + i});
    return messages;
}

} // namespace

class tst_ChatSending : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void textLeavesAsOneMessage_data();
    void textLeavesAsOneMessage();
    void replyAndForwardsGoWithTheText();
    void replyToAMessageWithoutSenderAsksNothing();
    void stickers_data();
    void stickers();
    void typingNotices_data();
    void typingNotices();
    void escapeClosesTheTopBarFirst();
    void edits_data();
    void edits();
    void refusedAndCaptionEdits();
    void replyAndEditBarsExcludeEachOther();
    void upKeyEditsTheNewestOwnMessageInView();
    void upKeyInTheInput_data();
    void upKeyInTheInput();
    void drafts();
    void draftReplyTarget();
    void leavingSavesTheDraft();
    void pollsGoOnlyToTheirChannel();
    void attachAsksForAnyFile_data();
    void attachAsksForAnyFile();
    void unreadableVideoAndUnsafePasteSendNothing();
    void filesBecomePendingBubbles_data();
    void filesBecomePendingBubbles();
    void goneUploadsLeaveNoBubble_data();
    void goneUploadsLeaveNoBubble();
    void listCutToOnePictureSendsIt();
};

void tst_ChatSending::initTestCase()
{
    // Uploads that start here fail at once on a closed port instead of reaching a server.
    qputenv("KELVANI_FILESERVER_URL", "http://127.0.0.1:9");
    Globals::setUserName(kMe);
    UISetting setting;
    setting.setUserName(kMe);
    UiSession::set(setting);
    ThemeHandler::instance();
}

void tst_ChatSending::init()
{
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

void tst_ChatSending::textLeavesAsOneMessage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("majorType");
    QTest::newRow("one-to-one, trimmed") << int(ConversationType::User) << "  hi  " << "hi"
                                         << int(MessageMajorType::SimpleChat);
    QTest::newRow("group") << int(ConversationType::Group) << "salam" << "salam" << int(MessageMajorType::GroupChat);
    QTest::newRow("channel owner") << int(ConversationType::Channel) << "news" << "news"
                                   << int(MessageMajorType::ChannelChat);
    QTest::newRow("bot") << int(ConversationType::Bot) << "/start" << "/start" << int(MessageMajorType::Bot);
    QTest::newRow("the placeholder's key is a text like any other")
        << int(ConversationType::User) << "compose message..." << "compose message..."
        << int(MessageMajorType::SimpleChat);
    QTest::newRow("the placeholder's words too") << int(ConversationType::User) << "Compose message"
                                                 << "Compose message" << int(MessageMajorType::SimpleChat);
    QTest::newRow("only white space sends nothing") << int(ConversationType::User) << "   " << "" << 0;
}

// Pins the text a user sends: one CMD_SendMessage with the trimmed text, addressed to the
// conversation (FROM and MESSAGE_USERNAME), from the signed-in user, without an id (the
// core gives it one) and in state 0; the composer empties and the draft is dropped. No
// bubble is put up here: the core's answer brings it.
void tst_ChatSending::textLeavesAsOneMessage()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, body);
    QFETCH(int, majorType);
    OpenChat chat(rowOfKind(type));
    QSignalSpy draftDropped(&chat.window, &ChatWindow::removeDraftMessage);
    chat.type(typed);
    chat.enter();

    const QList<Message> sent = chat.sent();
    if (body.isEmpty()) {
        QCOMPARE(sent.size(), 0);
        QCOMPARE(draftDropped.size(), 0);
        return;
    }
    QCOMPARE(sent.size(), 1);
    const Message message = sent.first();
    QCOMPARE(message.majorType(), majorType);
    QCOMPARE(message.minorType(), int(MessageMinorType::Text));
    QCOMPARE(message.messageBody(), body);
    QCOMPARE(message.from(), chat.window.conversationId());
    QCOMPARE(message.messageUsername(), chat.window.conversationId());
    QCOMPARE(message.userId(), kMe);
    QCOMPARE(message.messageId(), QString());
    QCOMPARE(message.state(), 0);
    QVERIFY(message.replyOnMessageId().isEmpty() && message.replyOnThreadId().isEmpty());
    QVERIFY(qAbs(message.sendTimeInGmt() - ServerTime::currentMSecsSinceEpoch()) < 60000);
    QVERIFY(chat.input()->isPlaceholderShown());
    QCOMPARE(draftDropped.size(), 1);
    QCOMPARE(draftDropped.first().first().toBool(), true);
}

// A message without its sender's id (a stored draft's reply may lack it) opens the reply
// bar all the same, with no name, and no members request goes out for an empty id.
void tst_ChatSending::replyToAMessageWithoutSenderAsksNothing()
{
    const ChatWidgetData data = rowOfKind(ConversationType::Group);
    OpenChat chat(data);
    Message anonymous = peerMessage(data, QStringLiteral("m1"));
    anonymous.setUserId(QString());
    chat.window.replyMessage(anonymous);
    QVERIFY(chat.window.replyBar()->isVisible());
    QCOMPARE(chat.commands.count(CMD_GetMembersInfo), 0);
    chat.type(QStringLiteral("answer"));
    chat.enter();
    QCOMPARE(chat.sent().value(0).replyOnMessageId(), QStringLiteral("m1"));
}

// Pins the reply and the forward bar around a text: the open reply bar's message is the one
// answered (thread = this conversation), and the bar closes empty, so the next text answers
// nothing; what the forward bar holds goes after the text, in the bar's order, re-addressed
// here, and an empty composer with the forward bar open sends only the forwards.
void tst_ChatSending::replyAndForwardsGoWithTheText()
{
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    chat.window.replyMessage(peerMessage(data, QStringLiteral("m1")));
    QVERIFY(chat.window.replyBar()->isVisible());
    const Message elsewhere = peerMessage(rowOfKind(ConversationType::Group), QStringLiteral("g-7"), QStringLiteral("fw"));
    const Message other = peerMessage(rowOfKind(ConversationType::Group), QStringLiteral("g-8"), QStringLiteral("fw2"));
    chat.window.forwardBar()->setMessages({elsewhere, other});
    chat.window.forwardBar()->show();

    chat.type(QStringLiteral("answer"));
    chat.enter();
    chat.type(QStringLiteral("later"));
    chat.enter();

    const QList<Message> sent = chat.sent();
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.at(0).messageBody(), QStringLiteral("answer"));
    QCOMPARE(sent.at(0).replyOnThreadId(), QStringLiteral("u1"));
    QCOMPARE(sent.at(0).replyOnMessageId(), QStringLiteral("m1"));
    QCOMPARE(sent.at(1).forwardMessageId(), QStringLiteral("g-7"));
    QCOMPARE(sent.at(2).forwardMessageId(), QStringLiteral("g-8"));
    for (const Message &forward : {sent.at(1), sent.at(2)}) {
        QCOMPARE(forward.from(), QStringLiteral("u1"));
        QCOMPARE(forward.majorType(), int(MessageMajorType::SimpleChat));
        QVERIFY(forward.messageId().isEmpty());
    }
    QCOMPARE(sent.at(3).messageBody(), QStringLiteral("later"));
    QVERIFY(sent.at(3).replyOnMessageId().isEmpty());
    QVERIFY(chat.window.replyBar()->isHidden());
    QCOMPARE(chat.window.replyBar()->messageId(), QString());
    QVERIFY(chat.window.forwardBar()->isHidden());
    QVERIFY(chat.window.forwardBar()->messages().isEmpty());

    chat.commands.clear();
    chat.window.forwardBar()->setMessages({elsewhere});
    chat.window.forwardBar()->show();
    chat.window.getMessage();
    QCOMPARE(chat.sent().size(), 1);
    QCOMPARE(chat.sent().first().forwardMessageId(), QStringLiteral("g-7"));
    chat.window.getMessage();
    QCOMPARE(chat.sent().size(), 1);
}

void tst_ChatSending::stickers_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("sent");
    QTest::newRow("whole") << "p1" << "7" << "2" << true;
    QTest::newRow("no version") << "p1" << "7" << "" << false;
    QTest::newRow("no package") << "" << "7" << "2" << false;
    QTest::newRow("no item") << "p1" << "" << "2" << false;
}

// Pins a sticker: sent at once with an id of its own, its three keys and the reply the
// reply bar holds; a sticker missing any key sends nothing. The typed text stays.
void tst_ChatSending::stickers()
{
    QFETCH(QString, package);
    QFETCH(QString, item);
    QFETCH(QString, version);
    QFETCH(bool, sent);
    const ChatWidgetData data = rowOfKind(ConversationType::Group);
    OpenChat chat(data);
    chat.type(QStringLiteral("half"));
    chat.window.replyMessage(peerMessage(data, QStringLiteral("m1")));
    chat.window.sendSticker(package, item, version);
    QCOMPARE(chat.sent().size(), sent ? 1 : 0);
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("half"));
    if (!sent) {
        QVERIFY(chat.window.replyBar()->isVisible());
        return;
    }
    const Message sticker = chat.sent().first();
    QCOMPARE(sticker.minorType(), int(MessageMinorType::Sticker));
    QCOMPARE(sticker.majorType(), int(MessageMajorType::GroupChat));
    QVERIFY(!sticker.messageId().isEmpty());
    QCOMPARE(sticker.userId(), kMe);
    QCOMPARE(sticker.replyOnMessageId(), QStringLiteral("m1"));
    const MessageStickerInfo info(sticker);
    QCOMPARE(info.stickerPackageId(), package);
    QCOMPARE(info.stickerId(), item);
    QCOMPARE(info.stickerVersion(), version);
    QVERIFY(chat.window.replyBar()->isHidden());
}

void tst_ChatSending::typingNotices_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("one-to-one") << int(ConversationType::User);
    QTest::newRow("group") << int(ConversationType::Group);
    QTest::newRow("channel") << int(ConversationType::Channel);
    QTest::newRow("bot") << int(ConversationType::Bot);
}

// Pins the typing notices: in a one-to-one chat ten keystrokes send one CMD_Composing and,
// 2000 ms after the last, one CMD_PausedComposing; other kinds send neither. A text the
// window puts in itself (an edit) is no typing.
void tst_ChatSending::typingNotices()
{
    QFETCH(int, type);
    const ChatWidgetData data = rowOfKind(type);
    OpenChat chat(data);
    chat.type(QStringLiteral("0123456789"));
    const bool user = type == ConversationType::User;
    QCOMPARE(chat.commands.count(CMD_Composing), user ? 1 : 0);
    QCOMPARE(chat.window.pausedComposingTimer()->isActive(), user);
    if (!user) {
        QCOMPARE(chat.commands.size(), 0);
        return;
    }
    QCOMPARE(chat.commands.last<QString>(CMD_Composing), QStringLiteral("u1"));
    QCOMPARE(chat.window.pausedComposingTimer()->interval(), 2000);
    QCOMPARE(chat.commands.count(CMD_PausedComposing), 0);
    QTRY_COMPARE_WITH_TIMEOUT(chat.commands.count(CMD_PausedComposing), 1, 4000);
    QCOMPARE(chat.commands.last<QString>(CMD_PausedComposing), QStringLiteral("u1"));
    QCOMPARE(chat.commands.count(CMD_Composing), 1);

    chat.commands.clear();
    chat.input()->clear();
    chat.window.editMessage(ownMessage(data, QStringLiteral("m2"), QStringLiteral("edited words")));
    QCOMPARE(chat.commands.count(CMD_Composing), 0);
    QVERIFY(!chat.window.pausedComposingTimer()->isActive());
}

// Pins Escape's order: the forward bar goes first (emptied), then the edit bar (the
// composer emptied), then the reply bar; with none open it reports that it did nothing.
void tst_ChatSending::escapeClosesTheTopBarFirst()
{
    const ChatWidgetData data = rowOfKind(ConversationType::Group);
    OpenChat chat(data);
    chat.window.forwardBar()->setMessages({peerMessage(data, QStringLiteral("f1"))});
    chat.window.forwardBar()->show();
    chat.window.editMessage(ownMessage(data, QStringLiteral("m1"), QStringLiteral("old")));
    QVERIFY(chat.window.onEscapePressed());
    QVERIFY(chat.window.forwardBar()->isHidden());
    QVERIFY(chat.window.forwardBar()->messages().isEmpty());
    QVERIFY(chat.window.editBar()->isVisible());
    QVERIFY(chat.window.onEscapePressed());
    QVERIFY(chat.window.editBar()->isHidden());
    QVERIFY(chat.input()->isPlaceholderShown());

    chat.window.replyMessage(peerMessage(data, QStringLiteral("m2")));
    QVERIFY(chat.window.onEscapePressed());
    QVERIFY(chat.window.replyBar()->isHidden());
    QCOMPARE(chat.window.replyBar()->messageId(), QString());
    QVERIFY(!chat.window.onEscapePressed());
    QCOMPARE(chat.sent().size(), 0);
}

void tst_ChatSending::edits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("majorType");
    QTest::addColumn<int>("controlType");
    QTest::newRow("one-to-one") << int(ConversationType::User) << int(MessageMajorType::ControlMessage) << 1;
    QTest::newRow("group") << int(ConversationType::Group) << int(MessageMajorType::ControlMessage) << 2;
    QTest::newRow("channel") << int(ConversationType::Channel) << int(MessageMajorType::ChannelChat) << 0;
    QTest::newRow("bot: no edit") << int(ConversationType::Bot) << 0 << 0;
}

// Pins the edit the send action makes while the edit bar is open: one CMD_EditMessage, a
// copy of the edited message with no id, EDIT_MESSAGE with the new text and the edited id,
// marked with the conversation type (a channel's as a channel post); a bot chat sends
// nothing. The bar closes and the composer empties either way; no new message goes.
void tst_ChatSending::edits()
{
    QFETCH(int, type);
    QFETCH(int, majorType);
    QFETCH(int, controlType);
    const ChatWidgetData data = rowOfKind(type);
    OpenChat chat(data);
    chat.window.editMessage(ownMessage(data, QStringLiteral("m9"), QStringLiteral("old text")));
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("old text"));
    chat.input()->clear();
    chat.type(QStringLiteral(" new text "));
    chat.enter();

    QCOMPARE(chat.sent().size(), 0);
    QVERIFY(chat.window.editBar()->isHidden());
    QVERIFY(chat.input()->isPlaceholderShown());
    QCOMPARE(chat.commands.count(CMD_EditMessage), majorType ? 1 : 0);
    if (!majorType)
        return;
    const Message edit = chat.commands.last<Message>(CMD_EditMessage);
    QCOMPARE(edit.majorType(), majorType);
    QCOMPARE(edit.minorType(), int(MessageMinorType::EditMessage));
    QCOMPARE(edit.messageId(), QString());
    QCOMPARE(edit.messageBody(), QString());
    QCOMPARE(edit.controlMessageConversationType(), controlType);
    const EditMessage record(edit);
    QCOMPARE(record.editedText(), QStringLiteral("new text"));
    QCOMPARE(record.secondaryMessageId(), QStringLiteral("m9"));
}

// Pins the refused edit and the caption edits: emptying a text message's text is refused
// with "Action not allowed" and sends nothing (the bar closes, the composer empties);
// emptying a file message's caption sends an edit with an empty text, and so does the
// bubble's remove-caption action without the bar.
void tst_ChatSending::refusedAndCaptionEdits()
{
    QWidget mainWindow;
    ToastMessage::setMainWindow(&mainWindow);
    const ChatWidgetData data = rowOfKind(ConversationType::Group);
    OpenChat chat(data);
    chat.window.editMessage(ownMessage(data, QStringLiteral("m1"), QStringLiteral("words")));
    chat.input()->clear();
    chat.window.getMessage();
    QCOMPARE(chat.commands.count(CMD_EditMessage), 0);
    QCOMPARE(chat.sent().size(), 0);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("Action not allowed"));
    QVERIFY(chat.window.editBar()->isHidden());

    chat.window.editMessage(fileMessage(data, QStringLiteral("f1")));
    chat.input()->clear();
    chat.window.getMessage();
    chat.window.removeCaption(fileMessage(data, QStringLiteral("f2")));
    const QList<QVariant> edits = chat.commands.payloads(CMD_EditMessage);
    QCOMPARE(edits.size(), 2);
    QStringList edited;
    for (const QVariant &payload : edits) {
        const EditMessage record(payload.value<Message>());
        QCOMPARE(record.editedText(), QString());
        edited << record.secondaryMessageId();
    }
    QCOMPARE(edited, (QStringList{QStringLiteral("f1"), QStringLiteral("f2")}));
    ToastMessage::deleteInstance();
}

// Pins that at most one of the reply and edit bars is open: replying closes the edit bar and
// empties the composer; editing closes and empties the reply bar.
void tst_ChatSending::replyAndEditBarsExcludeEachOther()
{
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    chat.window.editMessage(ownMessage(data, QStringLiteral("m1"), QStringLiteral("old")));
    chat.window.replyMessage(peerMessage(data, QStringLiteral("m2")));
    QVERIFY(chat.window.editBar()->isHidden());
    QVERIFY(chat.window.replyBar()->isVisible());
    QVERIFY(chat.input()->isPlaceholderShown());
    QCOMPARE(chat.window.replyBar()->messageId(), QStringLiteral("m2"));

    chat.window.editMessage(ownMessage(data, QStringLiteral("m3"), QStringLiteral("mine")));
    QVERIFY(chat.window.replyBar()->isHidden());
    QCOMPARE(chat.window.replyBar()->messageId(), QString());
    QVERIFY(chat.window.editBar()->isVisible());
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("mine"));
}

// Pins the Up key: it edits the newest of the user's own messages in view, whatever order
// they came in; a newer own message out of view and a newer peer message are passed over,
// and with no own message in view nothing opens.
void tst_ChatSending::upKeyEditsTheNewestOwnMessageInView()
{
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    chat.window.onUpKeyPressed();
    QVERIFY(chat.window.editBar()->isHidden());

    QList<QPair<Message, qint64>> messages{
        {peerMessage(data, QStringLiteral("peer-newest")), 5000},
        {ownMessage(data, QStringLiteral("own-older"), QStringLiteral("older")), 1000},
        {ownMessage(data, QStringLiteral("own-newer"), QStringLiteral("newer")), 3000},
        {ownMessage(data, QStringLiteral("own-out-of-view"), QStringLiteral("far")), 9000}};
    messages << fillers(data, 6000);
    QVERIFY(showOnBoard(chat, messages));
    // The view at the top: the newest own message is far below it.
    QScrollBar *bar = chat.window.history()->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > chat.window.height());
    bar->setValue(0);
    chat.window.onUpKeyPressed();
    QVERIFY(chat.window.editBar()->isVisible());
    QCOMPARE(chat.window.editBar()->message().messageId(), QStringLiteral("own-newer"));
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("newer"));
}

void tst_ChatSending::upKeyInTheInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("ownInView");
    QTest::addColumn<bool>("edits");
    QTest::newRow("empty input edits the own message") << QString() << int(Qt::NoModifier) << true << true;
    QTest::newRow("a number-pad Up too") << QString() << int(Qt::KeypadModifier) << true << true;
    QTest::newRow("text in the input stays the text's") << QStringLiteral("draft") << int(Qt::NoModifier) << true
                                                          << false;
    QTest::newRow("Shift+Up only selects") << QString() << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("Control+Up is no edit") << QString() << int(Qt::ControlModifier) << true << false;
    QTest::newRow("nothing of the user's in view") << QString() << int(Qt::NoModifier) << false << false;
}

// Pins Up pressed in the composer's input: in an empty input it opens the edit bar on the
// user's own message in view, with its text in the input; with text in the input, a
// modifier held or no own message in view nothing is edited and the typed text stays.
void tst_ChatSending::upKeyInTheInput()
{
    QFETCH(QString, typed);
    QFETCH(int, modifiers);
    QFETCH(bool, ownInView);
    QFETCH(bool, edits);
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    QList<QPair<Message, qint64>> messages{
        {ownMessage(data, QStringLiteral("own"), QStringLiteral("sent before")), 1000}};
    // The view stays at the bottom, under the messages that came after the user's.
    if (!ownInView)
        messages << fillers(data, 2000);
    QVERIFY(showOnBoard(chat, messages));
    chat.input()->setFocus();
    chat.type(typed);
    QTest::keyClick(chat.input(), Qt::Key_Up, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(chat.window.editBar()->isVisible(), edits);
    QCOMPARE(chat.input()->getMessage(), edits ? QStringLiteral("sent before") : typed);
    if (edits)
        QCOMPARE(chat.window.editBar()->message().messageId(), QStringLiteral("own"));
}

// Pins how drafts reach the composer: a draft older than the last local change is ignored,
// an equal time is taken; an unforced empty draft leaves the text, a forced one empties it;
// none of it is typing. Binding puts the conversation's stored draft in.
void tst_ChatSending::drafts()
{
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    chat.type(QStringLiteral("local"));
    const qint64 typed = chat.window.lastDraftTime();
    QVERIFY(typed > 0);
    chat.commands.clear();

    DraftMessage draft;
    draft.setConversationId(QStringLiteral("u1"));
    draft.setConversationType(ConversationType::User);
    draft.setDraftMessage(QStringLiteral("older"));
    draft.setUpdateTimestamp(typed - 1);
    chat.window.setDraftMessage(draft);
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("local"));

    draft.setDraftMessage(QString());
    draft.setUpdateTimestamp(typed);
    chat.window.setDraftMessage(draft);
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("local"));
    draft.setForce(true);
    chat.window.setDraftMessage(draft);
    QVERIFY(chat.input()->isPlaceholderShown());

    draft.setForce(false);
    draft.setDraftMessage(QStringLiteral("from my phone"));
    draft.setUpdateTimestamp(typed + 5000);
    chat.window.setDraftMessage(draft);
    QCOMPARE(chat.input()->getMessage(), QStringLiteral("from my phone"));
    QCOMPARE(chat.window.lastDraftTime(), typed + 5000);
    QCOMPARE(chat.commands.size(), 0);

    ChatWidgetData stored = data;
    Conversation conversation = stored.conversation();
    draft.setDraftMessage(QStringLiteral("kept"));
    conversation.setDraft(draft);
    stored.setConversation(conversation);
    ChatWindow fresh;
    fresh.setChatWidgetData(stored);
    QCOMPARE(fresh.composer()->input()->getMessage(), QStringLiteral("kept"));
}

// Pins a draft's reply target: one shown on the board opens the reply bar at once and asks
// nothing; one not loaded asks the core with the whole draft (CMD_SetDraftMessage), whose
// answer comes back as a reply; a draft without a target closes the reply bar.
void tst_ChatSending::draftReplyTarget()
{
    const ChatWidgetData data = rowOfKind(ConversationType::Group);
    OpenChat chat(data);
    chat.window.history()->addNewMessage(peerMessage(data, QStringLiteral("on-board")));
    QVERIFY(chat.window.history()->messageWidget(QStringLiteral("on-board")));

    DraftMessage draft;
    draft.setConversationId(QStringLiteral("g1"));
    draft.setConversationType(ConversationType::Group);
    draft.setDraftMessage(QStringLiteral("see this"));
    draft.setDraftReplyMessageId(QStringLiteral("on-board"));
    draft.setUpdateTimestamp(ServerTime::currentMSecsSinceEpoch() + 1000);
    chat.window.setDraftMessage(draft);
    QVERIFY(chat.window.replyBar()->isVisible());
    QCOMPARE(chat.window.replyBar()->messageId(), QStringLiteral("on-board"));
    QCOMPARE(chat.commands.count(CMD_SetDraftMessage), 0);

    draft.setDraftReplyMessageId(QStringLiteral("far-back"));
    draft.setUpdateTimestamp(draft.updateTimestamp() + 1);
    chat.window.setDraftMessage(draft);
    QCOMPARE(chat.commands.count(CMD_SetDraftMessage), 1);
    const DraftMessage asked = chat.commands.last<DraftMessage>(CMD_SetDraftMessage);
    QCOMPARE(asked.draftReplyMessageId(), QStringLiteral("far-back"));
    QCOMPARE(asked.draftMessage(), QStringLiteral("see this"));
    QCOMPARE(asked.updateTimestamp(), draft.updateTimestamp());

    draft.setDraftReplyMessageId(QString());
    draft.setUpdateTimestamp(draft.updateTimestamp() + 1);
    chat.window.setDraftMessage(draft);
    QVERIFY(chat.window.replyBar()->isHidden());
}

// Pins the draft saved when the window is left: the typed text and the reply target go up
// as a draft; an empty composer without a reply drops the draft; an open edit bar, or a
// channel where the user only reads, keeps whatever draft there was.
void tst_ChatSending::leavingSavesTheDraft()
{
    const ChatWidgetData data = rowOfKind(ConversationType::User);
    OpenChat chat(data);
    QSignalSpy saved(&chat.window, &ChatWindow::setDraftMessageSIGNAL);
    QSignalSpy dropped(&chat.window, &ChatWindow::removeDraftMessage);
    chat.window.replyMessage(peerMessage(data, QStringLiteral("m1")));
    chat.type(QStringLiteral(" unsent words "));
    chat.window.hideChatWindow();
    QCOMPARE(saved.size(), 1);
    const DraftMessage draft = saved.first().first().value<DraftMessage>();
    QCOMPARE(draft.conversationId(), QStringLiteral("u1"));
    QCOMPARE(draft.conversationType(), int(ConversationType::User));
    QCOMPARE(draft.draftMessage(), QStringLiteral("unsent words"));
    QCOMPARE(draft.draftReplyMessageId(), QStringLiteral("m1"));
    QVERIFY(!draft.force());
    QVERIFY(qAbs(draft.updateTimestamp() - ServerTime::currentMSecsSinceEpoch()) < 60000);

    chat.window.showChatWindow(false);
    chat.window.closeReply();
    chat.input()->clear();
    chat.window.hideChatWindow();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().toBool(), false);

    chat.window.showChatWindow(false);
    chat.window.editMessage(ownMessage(data, QStringLiteral("m2"), QStringLiteral("mine")));
    chat.window.hideChatWindow();
    QCOMPARE(saved.size() + dropped.size(), 2);

    OpenChat reader(rowOfKind(ConversationType::Channel, MemberRole::Member));
    QSignalSpy readerSaved(&reader.window, &ChatWindow::setDraftMessageSIGNAL);
    QSignalSpy readerDropped(&reader.window, &ChatWindow::removeDraftMessage);
    reader.window.hideChatWindow();
    QCOMPARE(readerSaved.size() + readerDropped.size(), 0);
}

// Pins the shared poll editor: with two channel windows listening, a poll made for one
// channel is posted (CMD_PostPoll) by that channel's window only.
void tst_ChatSending::pollsGoOnlyToTheirChannel()
{
    OpenChat first(rowOfKind(ConversationType::Channel));
    OpenChat other(rowOfKind(ConversationType::Channel, MemberRole::Admin, QStringLiteral("n2")));
    QSignalSpy asked(&first.window, &ChatWindow::createPoll);
    first.window.pollBtnClicked();
    other.window.pollBtnClicked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toString(), QStringLiteral("n1"));

    PollData poll;
    poll.setQuestion(QStringLiteral("Which?"));
    poll.setChannelId(QStringLiteral("n1"));
    emit CreatePollWidget::instance()->postPoll(QStringLiteral("n1"), poll);
    QCOMPARE(first.commands.count(CMD_PostPoll), 1);
    QCOMPARE(first.commands.last<PollData>(CMD_PostPoll).question(), QStringLiteral("Which?"));
    QCOMPARE(other.commands.count(CMD_PostPoll), 0);
    CreatePollWidget::deleteInstance();
}

void tst_ChatSending::attachAsksForAnyFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::newRow("english") << "english" << "Select files" << "All files (*)";
    QTest::newRow("persian") << "default" << QString::fromUtf8("انتخاب فایل")
                             << QString::fromUtf8("همه‌ی فایل‌ها (*)");
}

// Pins the attach button's question and what a single answer does: the chooser is asked
// with "Select files", the documents folder and a filter that shows files without an
// extension too, both in the interface's language (the filter's name was English in
// Persian); no file sends nothing and opens nothing; one picture opens the send-files
// dialog with it, for a caption. Files refused by the dialog open nothing either.
void tst_ChatSending::attachAsksForAnyFile()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    const auto english = qScopeGuard([] {
        Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
        LanguageManager::instance()->initLanguage();
    });
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(QImage(40, 30, QImage::Format_RGB32).save(picture));
    QStringList answer;
    QStringList asked;
    ChatWindow::setFilesChooser([&](QWidget *, const QString &caption, const QString &folder, const QString &filter) {
        asked = QStringList{caption, folder, filter};
        return answer;
    });
    OpenChat chat(rowOfKind(ConversationType::User));
    emit chat.window.composer()->attachBtnClicked();
    QCOMPARE(asked.value(0), caption);
    QVERIFY(asked.value(1).endsWith(QLatin1Char('/')));
    QCOMPARE(asked.value(2), filter);
    QVERIFY(!chat.window.filesSender() || chat.window.filesSender()->isHidden());

    chat.window.clipboardData({QUrl::fromLocalFile(dir.path())});
    QVERIFY(chat.window.filesSender()->isHidden());

    answer = QStringList{picture};
    emit chat.window.composer()->attachBtnClicked();
    QVERIFY(chat.window.filesSender()->isVisible());
    QCOMPARE(chat.window.filesSender()->mode(), FilesSenderWidget::ImageFile);
    QCOMPARE(chat.window.composer()->property("state").toString(), QStringLiteral("FileSenderState"));
    QCOMPARE(chat.sent().size(), 0);
    ChatWindow::setFilesChooser(nullptr);
}

// Pins the two sends that stop before any upload: a video whose description cannot be read
// shows "Video file upload failed"; a pasted picture whose private folder is a planted link
// shows "Upload internal error", writes nothing through the link and uploads nothing.
void tst_ChatSending::unreadableVideoAndUnsafePasteSendNothing()
{
    QWidget mainWindow;
    ToastMessage::setMainWindow(&mainWindow);
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("clip.mp4"));
    QFile broken(video);
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write(QByteArray(4096, 'x')) == 4096);
    broken.close();
    OpenChat chat(rowOfKind(ConversationType::User));
    chat.window.sendFileList({video});
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("Video file upload failed"));

    const QString folder = UploadManager::pastedPictureFolder();
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder));
    QPixmap pasted(20, 20);
    pasted.fill(Qt::red);
    chat.window.sendClipboardImage(FilesSenderWidget::ClipboardImage, QStringLiteral("look"), pasted);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("Upload internal error"));
    QVERIFY(QDir(dir.filePath(QStringLiteral("elsewhere"))).isEmpty());
    QCOMPARE(UploadManager::instance()->queuedCount(), 0);
    QVERIFY(QFile::remove(folder));
    ToastMessage::deleteInstance();
}

namespace {

QString writePicture(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(path) ? path : QString();
}

// The pending bubbles of the window, oldest first.
QList<ChatMessageWidget *> pendingBubbles(ChatWindow &window)
{
    QList<ChatMessageWidget *> bubbles;
    for (ChatMessageContainer *container : window.history()->dayContainers()) {
        for (ChatMessageWidget *bubble : container->orderedBubbles()) {
            if (!bubble->uploadRequest().isEmpty())
                bubbles << bubble;
        }
    }
    return bubbles;
}

} // namespace

void tst_ChatSending::filesBecomePendingBubbles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("category");
    QTest::newRow("one-to-one") << int(ConversationType::User) << int(UploadCategory::Private);
    QTest::newRow("group") << int(ConversationType::Group) << int(UploadCategory::Group);
    QTest::newRow("channel") << int(ConversationType::Channel) << int(UploadCategory::Channel);
    QTest::newRow("bot: the channel category, never the avatar one") << int(ConversationType::Bot)
                                                                      << int(UploadCategory::Channel);
}

// Pins what files become: two pictures chosen at once upload at once (no dialog), each as a
// pending bubble of today with the caption " ", filed under its pending id, uploading with
// the conversation's category and session type 2; a voice message goes as file type 4 with
// its length and the caption " "; a file sent while the reply bar is open answers that
// message and the bar hides, keeping the id for a draft. Nothing is sent before the upload.
void tst_ChatSending::filesBecomePendingBubbles()
{
    QFETCH(int, type);
    QFETCH(int, category);
    QTemporaryDir dir;
    const QStringList pictures{writePicture(dir, QStringLiteral("a.png")), writePicture(dir, QStringLiteral("b.png"))};
    const QString voice = dir.filePath(QStringLiteral("voice.m4a"));
    QFile recording(voice);
    QVERIFY(recording.open(QIODevice::WriteOnly) && recording.write(QByteArray(2048, 'v')) == 2048);
    recording.close();
    const ChatWidgetData data = rowOfKind(type);
    OpenChat chat(data);
    chat.window.sendFileList(pictures);
    chat.window.replyMessage(peerMessage(data, QStringLiteral("asked")));
    chat.window.sendPushtoTalkFile(voice, 7);

    QVERIFY(!chat.window.filesSender() || chat.window.filesSender()->isHidden());
    const QList<ChatMessageWidget *> bubbles = pendingBubbles(chat.window);
    QCOMPARE(bubbles.size(), 3);
    QCOMPARE(chat.window.history()->dayContainers().size(), 1);
    for (ChatMessageWidget *bubble : bubbles) {
        const Message pending = bubble->getMessage();
        QCOMPARE(chat.window.history()->messageWidget(pending.messageId()), bubble);
        QCOMPARE(pending.messageBody(), QStringLiteral(" "));
        QCOMPARE(pending.from(), chat.window.conversationId());
        QCOMPARE(int(bubble->uploadRequest().category()), category);
        QCOMPARE(int(bubble->uploadRequest().sessionType()), 2);
    }
    QCOMPARE(bubbles.at(0)->uploadRequest().fileType(), int(MessageFileType::Image));
    const Message voiceMessage = bubbles.at(2)->getMessage();
    QCOMPARE(FileMessage(voiceMessage).getFileType(), int(MessageFileType::PushToTalk));
    QCOMPARE(FileMessage(voiceMessage).getPushToTalkDuration(), 7);
    QCOMPARE(voiceMessage.replyOnMessageId(), QStringLiteral("asked"));
    QVERIFY(bubbles.at(0)->getMessage().replyOnMessageId().isEmpty());
    QVERIFY(chat.window.replyBar()->isHidden());
    QCOMPARE(chat.window.replyBar()->messageId(), QStringLiteral("asked"));
    QCOMPARE(chat.sent().size(), 0);
}

void tst_ChatSending::goneUploadsLeaveNoBubble_data()
{
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<bool>("removed");
    QTest::newRow("340") << 340 << true;
    QTest::newRow("341") << 341 << true;
    QTest::newRow("other failure keeps its failure state") << 100 << false;
}

// Pins the end of a pending bubble whose upload the file server forgot (340, 341): it leaves
// the board, the id map and, being the day's only message, the day; it never sends. Other
// failures keep the bubble, which shows its own failure state.
void tst_ChatSending::goneUploadsLeaveNoBubble()
{
    QFETCH(int, errorCode);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    OpenChat chat(rowOfKind(ConversationType::User));
    chat.window.sendOneOtherFile(FilesSenderWidget::OtherFile, QStringLiteral("notes"),
                                 writePicture(dir, QStringLiteral("n.png")));
    const QList<ChatMessageWidget *> bubbles = pendingBubbles(chat.window);
    QCOMPARE(bubbles.size(), 1);
    const QString id = bubbles.first()->getMessage().messageId();
    QPointer<ChatMessageWidget> bubble = bubbles.first();
    bubble->uploadFailed(errorCode);
    if (removed)
        QTRY_VERIFY(bubble.isNull());
    QCOMPARE(chat.window.history()->isMessageShown(id), !removed);
    QCOMPARE(chat.window.history()->dayContainers().size(), removed ? 0 : 1);
    QCOMPARE(chat.sent().size(), 0);
}

// Pins a dropped list cut down to one picture: a photo and a document dragged onto the
// chat, the document's row deleted, Send pressed: the photo uploads as a pending bubble and
// the dialog is gone, rather than the dialog closing on nothing.
void tst_ChatSending::listCutToOnePictureSendsIt()
{
    QTemporaryDir dir;
    const QString photo = writePicture(dir, QStringLiteral("photo.png"));
    const QString document = dir.filePath(QStringLiteral("notes.txt"));
    QFile text(document);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("notes\n") == 6);
    text.close();
    OpenChat chat(rowOfKind(ConversationType::User));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(document)});
    // As a drag does: it enters the board, which opens the dialog over it, then enters the
    // dialog and drops there.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chat.window.history()->board(), &enter);
    FilesSenderWidget *dialog = chat.window.filesSender();
    QVERIFY(dialog && dialog->isVisible());
    QDragEnterEvent enterDialog(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &enterDialog);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &drop);
    QCOMPARE(dialog->listedFiles(), (QStringList{photo, document}));

    for (FilePreviewWidget *row : dialog->findChildren<FilePreviewWidget *>()) {
        if (row->filePath() == document)
            QTest::mouseClick(row->findChild<QtMaterialIconButton *>(), Qt::LeftButton);
    }
    QCOMPARE(dialog->listedFiles(), QStringList{photo});
    QtMaterialFlatButton *send = nullptr;
    for (QtMaterialFlatButton *button : dialog->findChildren<QtMaterialFlatButton *>())
        send = button->text() == QLatin1String("Send") ? button : send;
    QVERIFY(send);
    QTest::mouseClick(send, Qt::LeftButton);

    QVERIFY(dialog->isHidden());
    const QList<ChatMessageWidget *> bubbles = pendingBubbles(chat.window);
    QCOMPARE(bubbles.size(), 1);
    QCOMPARE(bubbles.first()->uploadRequest().fileType(), int(MessageFileType::Image));
    QCOMPARE(bubbles.first()->uploadRequest().filePath(), photo);
}

QTEST_MAIN(tst_ChatSending)
#include "tst_chatsending.moc"
