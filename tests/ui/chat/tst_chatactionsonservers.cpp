#include "bubbles/ChatMessageWidget.h"
#include "bubbles/PollOptionWidget.h"
#include "bubbles/PollWidget.h"
#include "chat/BlockedNotification.h"
#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "chat/CustomKeyboardButton.h"
#include "composer/CreatePollWidget.h"
#include "composer/CustomTextEdit.h"
#include "composer/MessageEditingWidget.h"
#include "composer/PollChoiceWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "kit/FlatTextView.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/IconViewer.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/ProfilesController.h"
#include "support/ChatAccount.h"
#include "support/DesktopOnServers.h"
#include "support/KeyboardText.h"
#include "support/UiRecords.h"
#include "testserver/ChannelTestService.h"
#include "testserver/PostFeedbackTestService.h"
#include "testserver/UserListTestService.h"
#include "xmpp/KelvaniXMPPMessage.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("bob");
const QString kBot = QStringLiteral("helperbot");
const QString kBotPassword = QStringLiteral("actions-bot-pw");
// A channel the user owns.
const QString kChannel = QStringLiteral("tea_room");
const int kWaitMs = DesktopOnServers::WaitMs;

Message textFromPeer(const QString &id, const QString &body)
{
    Message message(MessageMajorType::SimpleChat, kPeer, QString(), body);
    message.setMessageId(id);
    message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    return message;
}

CustomKeyboard helpKeyboard()
{
    CustomKey key;
    key.setCommand(QStringLiteral("/help"));
    key.setText(QStringLiteral("Help"));
    CustomKeyboard board;
    board.setRows({CustomKeyboard::Row{key}});
    return board;
}

void click(CustomKeyboardButton *button)
{
    QTest::mousePress(button->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// A poll row is chosen by a click on its mark.
bool clickOption(PollOptionWidget *row)
{
    for (IconViewer *mark : row->findChildren<IconViewer *>()) {
        if (mark->isVisibleTo(row)) {
            QTest::mouseClick(mark, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// The bubble body the window shows for the poll; null when it shows none.
PollWidget *shownPoll(ChatWindow *window, const QString &pollId)
{
    for (PollWidget *body : window->findChildren<PollWidget *>()) {
        if (body->isVisible() && body->pollData().pollId() == pollId)
            return body;
    }
    return nullptr;
}

// The channel's post the server keeps for the poll; empty when it has none.
QJsonObject postOfPoll(const ChannelTestService &channels, const QString &pollId)
{
    for (const QJsonObject &post : channels.heldPosts(kChannel)) {
        if (post.value(QStringLiteral("POLL_ID")).toString() == pollId)
            return post;
    }
    return QJsonObject();
}

} // namespace

// The chat window's conversation actions in the whole program signed in on the private chat
// server and the test web API, as a user takes them.
class tst_ChatActionsOnServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unblockingFromTheBarLetsThePartnerThrough_data();
    void unblockingFromTheBarLetsThePartnerThrough();
    void botAnswersTheStartKeyWithKeysThatReachIt();
    void ownersPollIsPostedAndTakesAVote_data();
    void ownersPollIsPostedAndTakesAVote();
    void listFollowsAPostAfterASelectionCrossedATabSwitch();
    void editorSeesTheChannelEditNoticeAtOnce();
    void headerCountsTheFollowersTheProfileCounts();

private:
    QString user() const { return m_servers.user(); }
    // The owned channel's window, opened from the channels of the conversation list.
    ChatWindow *openChannel();

    DesktopOnServers m_servers;
    std::unique_ptr<ChatAccount> bot;
    std::unique_ptr<ChannelTestService> channels;
    std::unique_ptr<UserListTestService> userList;
    std::unique_ptr<PostFeedbackTestService> feedback;
};

void tst_ChatActionsOnServers::initTestCase()
{
    registerEntityMetaTypes();
    TestHttpServer &server = m_servers.program.rig->server;
    const WebApiTestService *service = &m_servers.program.rig->service;
    channels = std::make_unique<ChannelTestService>(&server, service);
    channels->addChannel(ChannelTestService::channelRecord(kChannel, QStringLiteral("Tea room"), QStringLiteral("OWNER")),
                         {{user(), QStringLiteral("OWNER")}, {kPeer, QStringLiteral("MEMBER")}});
    userList = std::make_unique<UserListTestService>(&server, service, nullptr, channels.get());
    feedback = std::make_unique<PostFeedbackTestService>(&server, service);
    QString error;
    QVERIFY2(m_servers.startServers({kPeer}, &error), qPrintable(error));
    ProsodyRig &rig = m_servers.rig;
    QVERIFY2(rig.addAccount(kBot, kBotPassword, rig.botHost()), qPrintable(rig.errorString()));
    BotAddress::setBotDomain(rig.botHost());
    // A client takes its host as the process's chat domain when it connects: the bot's signs
    // in first, so that the chat domain is the user's.
    bot = std::make_unique<ChatAccount>();
    QVERIFY2(bot->signIn(rig, kBot, kBotPassword, QStringLiteral("bot-device"), rig.botHost()),
             qPrintable(rig.serverLog()));
    QVERIFY2(m_servers.startProgram(QSize(900, 600), &error), qPrintable(error));
}

// The user blocks the partner: once the core confirms, the partner's chat shows the blocked
// bar, and the partner's message no longer arrives. The yes to the bar's question sends the
// unblock; the bar stays until the core reports the partner unblocked, and the partner's next
// message arrives. Alone on the account's block list the partner's block creates the list
// and the unblock removes it; beside another blocked user both edit it.
void tst_ChatActionsOnServers::unblockingFromTheBarLetsThePartnerThrough_data()
{
    QTest::addColumn<QString>("alsoBlocked");
    QTest::newRow("alone: the list is created and removed") << QString();
    QTest::newRow("beside another user: the list is edited") << QStringLiteral("carol");
}

void tst_ChatActionsOnServers::unblockingFromTheBarLetsThePartnerThrough()
{
    QFETCH(QString, alsoBlocked);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(5);
    MessengerMainWindow *main = m_servers.window();
    if (!alsoBlocked.isEmpty()) {
        // Blocked first and in force (the core answers it), so the partner's block edits the list.
        Contact someoneElse = UiRecords::row(alsoBlocked, ConversationType::User).contactCopy();
        someoneElse.setBlocked(true);
        m_servers.answers.clear();
        emit main->command(CMD_BlockUser, QVariant::fromValue(someoneElse));
        QTRY_VERIFY_WITH_TIMEOUT(!m_servers.payloads<Contact>(CMD_BlockUser).isEmpty(), kWaitMs);
        QCOMPARE(m_servers.payloads<Contact>(CMD_BlockUser).constLast().memberID(), alsoBlocked);
    }

    ChatWindow *window = m_servers.openChat(kPeer);
    QVERIFY(window);
    QVERIFY(!window->blockedNotification() || window->blockedNotification()->isHidden());
    Contact partner = window->chatWidgetData().contactCopy();
    partner.setBlocked(true);
    // As the partner's profile asks it.
    emit main->command(CMD_BlockUser, QVariant::fromValue(partner));
    QTRY_VERIFY_WITH_TIMEOUT(window->blockedNotification() && window->blockedNotification()->isVisible(), kWaitMs);
    const QString whileBlocked = tag + QStringLiteral("-while-blocked");
    ChatPeer *peer = m_servers.peer(kPeer);
    QVERIFY(peer->send(textFromPeer(whileBlocked, QStringLiteral("can you hear me?")), user()));

    m_servers.answers.clear();
    BlockedNotification *bar = window->blockedNotification();
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, bar->applicator());
    QVERIFY(bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), kWaitMs);
    QVERIFY(window->composer()->input()->isVisible());
    const QList<Contact> blocks = m_servers.payloads<Contact>(CMD_BlockUser);
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.constFirst().memberID(), kPeer);
    QVERIFY(!blocks.constFirst().blocked());

    const QString afterUnblock = tag + QStringLiteral("-after-unblock");
    QVERIFY(peer->send(textFromPeer(afterUnblock, QStringLiteral("hello again")), user()));
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.pairIds().contains(afterUnblock), kWaitMs);
    // One sender's messages come in order: the blocked one would have come first.
    QVERIFY(!m_servers.pairIds().contains(whileBlocked));
}

// The bot chat offers only the start key; pressing it starts the bot, whose answer brings a
// keyboard that replaces the start key, and the key pressed reaches the bot as its command.
// Stopping the bot brings the start key back, never a blank key that would send nothing.
void tst_ChatActionsOnServers::botAnswersTheStartKeyWithKeysThatReachIt()
{
    QList<Message> botInbox;
    // The bot outlives this test: its inbox is listened to only while the test runs, or the
    // next test's messages to the bot would be written into this function's dead frame.
    QObject listening;
    connect(&bot->client, &KelvaniXMPPClient::receivedKelvani, &listening,
            [&botInbox](const Message &message, const QString &) { botInbox << message; });
    const auto botGot = [&botInbox](int minorType) {
        return std::any_of(botInbox.cbegin(), botInbox.cend(), [minorType](const Message &m) {
            return m.majorType() == MessageMajorType::Bot && m.minorType() == minorType;
        });
    };
    BotData botData = UiRecords::row(kBot, ConversationType::Bot).botData();
    botData.setKeyboard(CustomKeyboard::startBotKeyboard());
    // As a bot found by a lookup opens (the drawer's support row, a bot link).
    emit m_servers.window()->command(CMD_ViewBot, QVariant::fromValue(botData));
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.shownChat(kBot), kWaitMs);
    ChatWindow *window = m_servers.shownChat(kBot);
    QVERIFY(!window->composer()->input()->isVisible());
    QTRY_VERIFY(!window->keyboardWidget()->buttons().isEmpty());
    const int startKeyHeight = window->composer()->height();
    click(window->keyboardWidget()->buttons().constFirst());
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Start); }, kWaitMs));

    Message answer(MessageMajorType::Bot, kBot, user(), QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kText, QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kKeyboardData, QString::fromLatin1(QJsonDocument(helpKeyboard().toJsonArray())
                                                                               .toJson(QJsonDocument::Compact)
                                                                               .toBase64()));
    answer.generateMessageId();
    KelvaniXMPPMessage stanza(answer, QString());
    stanza.setTo(user() + QLatin1Char('@') + m_servers.rig.host());
    QVERIFY(bot->client.sendPacket(stanza));
    QTRY_VERIFY_WITH_TIMEOUT(window->keyboardWidget()->buttons().size() == 1
                                 && window->keyboardWidget()->buttons().constFirst()->fullText() == QStringLiteral("Help"),
                             kWaitMs);
    QVERIFY(window->composer()->input()->isVisible());

    click(window->keyboardWidget()->buttons().constFirst());
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Text); }, kWaitMs));
    QCOMPARE(botInbox.last().messageBody(), QStringLiteral("/help"));
    QCOMPARE(botInbox.last().botText(), QStringLiteral("Help"));

    // A keyboard of three rows makes the composer taller.
    Message menu(MessageMajorType::Bot, kBot, user(), QStringLiteral("Menu"));
    menu.insertJsonValue(MessageKeys::kText, QStringLiteral("Menu"));
    CustomKeyboard threeRows = helpKeyboard();
    threeRows.setRows(threeRows.rows() + threeRows.rows() + threeRows.rows());
    menu.insertJsonValue(MessageKeys::kKeyboardData, QString::fromLatin1(QJsonDocument(threeRows.toJsonArray())
                                                                             .toJson(QJsonDocument::Compact)
                                                                             .toBase64()));
    menu.generateMessageId();
    KelvaniXMPPMessage menuStanza(menu, QString());
    menuStanza.setTo(user() + QLatin1Char('@') + m_servers.rig.host());
    QVERIFY(bot->client.sendPacket(menuStanza));
    QTRY_COMPARE_WITH_TIMEOUT(window->keyboardWidget()->buttons().size(), 3, kWaitMs);
    QTRY_VERIFY(window->composer()->height() > startKeyHeight);

    // Stopped, as the bot's profile stops it: the chat offers the start key again, the
    // composer as high as with the start key at first, and the key starts the bot anew.
    emit m_servers.window()->command(CMD_BotStop, QVariant(kBot));
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Stop); }, kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(window->keyboardWidget()->buttons().size() == 1
                                 && window->keyboardWidget()->buttons().constFirst()->key().isStartBotKey(),
                             kWaitMs);
    QCOMPARE(window->keyboardWidget()->buttons().constFirst()->fullText(),
             QCoreApplication::translate("CustomKeyboardButton", "_start"));
    QVERIFY(!window->composer()->input()->isVisible());
    QTRY_COMPARE(window->composer()->height(), startKeyHeight);
    const auto starts = [&botInbox] {
        return std::count_if(botInbox.cbegin(), botInbox.cend(), [](const Message &m) {
            return m.majorType() == MessageMajorType::Bot && m.minorType() == MessageMinorType::Start;
        });
    };
    const auto startsBefore = starts();
    click(window->keyboardWidget()->buttons().constFirst());
    QVERIFY(QTest::qWaitFor([&] { return starts() > startsBefore; }, kWaitMs));
    // Nothing but the start went: no empty text.
    for (const Message &m : botInbox)
        QVERIFY(m.minorType() != MessageMinorType::Text || !m.messageBody().isEmpty());
}

ChatWindow *tst_ChatActionsOnServers::openChannel()
{
    return m_servers.openFromTab(ConversationTab::ChannelsTab, kChannel);
}

void tst_ChatActionsOnServers::ownersPollIsPostedAndTakesAVote_data()
{
    QTest::addColumn<bool>("multipleChoice");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("one answer") << false << QStringList{QStringLiteral("2")};
    QTest::newRow("several answers") << true << QStringList{QStringLiteral("1"), QStringLiteral("3")};
}

// In a channel the user owns, the composer's poll button opens the poll form; the question
// with an emoji and the answers typed there, Create makes the poll on the server, which gives
// it its id, and the channel gets a poll post carrying that id. The channel shows the poll's
// bubble, and the answers chosen in it reach the server as the user's vote.
void tst_ChatActionsOnServers::ownersPollIsPostedAndTakesAVote()
{
    QFETCH(bool, multipleChoice);
    QFETCH(QStringList, chosen);
    const QString cup = QStringLiteral("\u2615");
    const QString typedQuestion = QStringLiteral("Tea or coffee %1 ?").arg(cup);
    const QStringList typedAnswers{QStringLiteral("Tea"), QStringLiteral("Coffee %1").arg(cup), QStringLiteral("Both")};
    // An emoji leaves in its emoji presentation, as the picker writes it.
    const auto sent = [&cup](QString text) { return text.replace(cup, cup + QChar(0xFE0F)); };
    const QString question = sent(typedQuestion);
    QStringList answers;
    for (const QString &answer : typedAnswers)
        answers << sent(answer);
    ChatWindow *window = openChannel();
    QVERIFY(window);
    QtMaterialIconButton *pollButton = window->composer()->pollButton();
    QTRY_VERIFY_WITH_TIMEOUT(pollButton->isVisible(), kWaitMs);
    QTest::mouseClick(pollButton, Qt::LeftButton);
    CreatePollWidget *form = CreatePollWidget::instance();
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(form->channelId(), kChannel);
    form->questionInput()->setFocus();
    KeyboardText::type(form->questionInput(), typedQuestion);
    while (form->choices().size() < typedAnswers.size())
        QTest::mouseClick(form->addButton(), Qt::LeftButton);
    for (int i = 0; i < typedAnswers.size(); ++i) {
        LineEditWithEmoji *input = form->choices().at(i)->input();
        input->setFocus();
        KeyboardText::type(input, typedAnswers.at(i));
    }
    if (multipleChoice)
        QTest::mouseClick(form->multipleChoice(), Qt::LeftButton);
    QCOMPARE(form->multipleChoice()->isChecked(), multipleChoice);
    const int createdBefore = feedback->createdPolls().size();
    QTest::mouseClick(form->createButton(), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(feedback->createdPolls().size(), createdBefore + 1, kWaitMs);
    const QString pollId = feedback->createdPolls().constLast();
    QCOMPARE(feedback->question(pollId), question);
    QCOMPARE(feedback->optionTexts(pollId), answers);
    QCOMPARE(feedback->creator(pollId), user());
    QTRY_VERIFY_WITH_TIMEOUT(!postOfPoll(*channels, pollId).isEmpty(), kWaitMs);
    const QJsonObject post = postOfPoll(*channels, pollId);
    QCOMPARE(post.value(QStringLiteral("MINOR_TYPE")).toString(), QStringLiteral("POLL"));
    // What the followers and the owner's next run get names the owner as its writer.
    QCOMPARE(post.value(QStringLiteral("USER_ID")).toString(), user());

    QTRY_VERIFY_WITH_TIMEOUT(shownPoll(window, pollId), kWaitMs);
    PollWidget *body = shownPoll(window, pollId);
    const auto bodiesOfPoll = [window, &pollId] {
        const QList<PollWidget *> bodies = window->findChildren<PollWidget *>();
        return std::count_if(bodies.cbegin(), bodies.cend(), [&pollId](const PollWidget *b) { return b->pollData().pollId() == pollId; });
    };
    QCOMPARE(bodiesOfPoll(), 1);
    // The channel's row names the poll as its newest post, as it does any post sent.
    ChatWidget *row = m_servers.tab()->chatWidget(kChannel);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->kindText(), QCoreApplication::translate("ChatWidget", "_poll"), kWaitMs);
    QCOMPARE(body->questionText(), question);
    QCOMPARE(body->optionWidgets().size(), answers.size());
    for (const QString &id : chosen) {
        PollOptionWidget *row = nullptr;
        for (PollOptionWidget *candidate : body->optionWidgets()) {
            if (candidate->option().optionId() == id)
                row = candidate;
        }
        QVERIFY(row && clickOption(row));
    }
    QTest::mouseClick(body->voteButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(feedback->voteOf(pollId, user()), chosen.join(QLatin1Char(',')), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!body->voteButton()->isEnabled(), kWaitMs);
}

// The core selects the channel (a notification clicked) while the user's switch to the groups
// tab is on its way to it: the list shows the channels, where the core's selection puts it,
// and the core has run the groups list last. A post the user then writes in the channel is
// still named in the channel's row.
void tst_ChatActionsOnServers::listFollowsAPostAfterASelectionCrossedATabSwitch()
{
    MessengerMainWindow *main = m_servers.window();
    ConversationTab *tab = m_servers.tab();
    QTest::mouseClick(tab->tabButton(ConversationTab::ChatsTab), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(tab->listedIds().contains(kPeer), kWaitMs);

    // The core is kept busy until both the selection and the switch wait for it.
    QSemaphore busy;
    QSemaphore resume;
    QMetaObject::invokeMethod(
        m_servers.core(),
        [&] {
            busy.release();
            resume.acquire();
        },
        Qt::QueuedConnection);
    busy.acquire();
    emit main->command(CMD_NotificationClicked, kChannel);
    QTest::mouseClick(tab->tabButton(ConversationTab::GroupsTab), Qt::LeftButton);
    resume.release();

    QTRY_VERIFY_WITH_TIMEOUT(m_servers.shownChat(kChannel), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tab->activeTab(), int(ConversationTab::ChannelsTab), kWaitMs);
    ChatWindow *window = m_servers.shownChat(kChannel);
    const QString text = QStringLiteral("fresh leaves today");
    CustomTextEdit *input = window->composer()->input();
    QTRY_VERIFY_WITH_TIMEOUT(input->isVisible(), kWaitMs);
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);

    ChatWidget *row = tab->chatWidget(kChannel);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), text, kWaitMs);
}

// The owner edits the channel: the notice its followers get stands at once in the owner's
// own window as a notice line in the interface's words, not as a post with counters, and the
// channel's row names it; before, it came only with the channel's archive.
void tst_ChatActionsOnServers::editorSeesTheChannelEditNoticeAtOnce()
{
    ChatWindow *window = openChannel();
    QVERIFY(window);
    ChannelInfo edited;
    edited.setChannelID(kChannel);
    edited.setName(QStringLiteral("Tea room"));
    edited.setDescription(QStringLiteral("green and black"));
    edited.setOwnerUsername(user());
    edited.setMyRole(MemberRole::Owner);
    edited.setReplyAllowed(true);
    emit m_servers.window()->command(CMD_ChannelEdit, QVariant::fromValue(edited));

    const QString words = QCoreApplication::translate("NoticeText", "_ChannelEdited");
    const auto notices = [window] {
        QList<ChatMessageWidget *> found;
        for (ChatMessageWidget *bubble : window->findChildren<ChatMessageWidget *>()) {
            if (bubble->isVisible() && bubble->getMessage().minorType() == MessageMinorType::ChannelChangeMetadata)
                found << bubble;
        }
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, kWaitMs);
    ChatMessageWidget *notice = notices().first();
    QVERIFY(notice->isControlMessage());
    QCOMPARE(notice->textBody()->toPlainText(), words);
    ChatWidget *row = m_servers.tab()->chatWidget(kChannel);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), words, kWaitMs);
}

// Somebody follows the owner's channel while the owner runs (the service tells the owner
// nothing of it). The owner opens the channel's profile, which asks the server: the open
// channel's header then says the count the profile says; before, the header kept the count
// it had ("2 members", or none after an edit, beside a profile of three).
void tst_ChatActionsOnServers::headerCountsTheFollowersTheProfileCounts()
{
    ChatWindow *window = openChannel();
    QVERIFY(window);
    channels->addChannel(channels->heldRecord(kChannel),
                         {{user(), QStringLiteral("OWNER")}, {kPeer, QStringLiteral("MEMBER")},
                          {QStringLiteral("u_newcomer"), QStringLiteral("MEMBER")}},
                         channels->heldPosts(kChannel));
    emit m_servers.window()->command(CMD_ChannelOpenProfile, QVariant(kChannel));
    ChannelProfileAdmin *profile = ProfilesController::instance()->channelProfileAdmin();
    QTRY_VERIFY_WITH_TIMEOUT(profile && profile->isVisible()
                                     && profile->membersCountLabel()->text().startsWith(QLatin1Char('3')),
                             kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->title()->subtitle(), ChatWindowTitle::membersText(3), kWaitMs);
    PopupManager::hideActivePopUp();
}

QTEST_MAIN(tst_ChatActionsOnServers)
#include "tst_chatactionsonservers.moc"
