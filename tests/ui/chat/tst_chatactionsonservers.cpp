#include "appearance/ThemeHandler.h"
#include "chat/BlockedNotification.h"
#include "chat/BotCustomKeyboardWidget.h"
#include "chat/ChatWindow.h"
#include "chat/CustomKeyboardButton.h"
#include "composer/MessageEditingWidget.h"
#include "kit/PopUpWarning.h"
#include "managers/bots/BotManager.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "managers/messaging/XMPPManager.h"
#include "model/message/MessagePair.h"
#include "runtime/Globals.h"
#include "support/ChatAccount.h"
#include "support/CoreOnServers.h"
#include "localstack/ProsodyRig.h"
#include "support/UiRecords.h"
#include "support/WebApiServerRig.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/ServerInfo.h"

#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("actions-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("actions-bob-pw");
const QString kBot = QStringLiteral("helperbot");
const QString kBotPassword = QStringLiteral("actions-bot-pw");
const int kWaitMs = CoreOnServers::WaitMs;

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

} // namespace

// The chat window's conversation actions against the user's whole core on the private chat
// server and the test web API: the window's commands go to the core as the main window sends
// them, and the core's answers come back to the window as its list entry hands them down.
class tst_ChatActionsOnServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unblockingFromTheBarLetsThePartnerThrough();
    void botAnswersTheStartKeyWithKeysThatReachIt();

private:
    QString user() const { return web.service.issuedUsername(); }

    ProsodyRig rig;
    WebApiServerRig web;
    std::unique_ptr<ChatPeer> peer;
    std::unique_ptr<ChatAccount> bot;
    std::unique_ptr<CoreOnServers> core;
};

void tst_ChatActionsOnServers::initTestCase()
{
    registerEntityMetaTypes();
    ThemeHandler::instance();
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));
    QVERIFY2(rig.addAccount(kBot, kBotPassword, rig.botHost()), qPrintable(rig.errorString()));
    BotAddress::setBotDomain(rig.botHost());
    // A client takes its host as the process's chat domain when it connects: the bot's signs
    // in first, so that the chat domain is the user's.
    bot = std::make_unique<ChatAccount>();
    QVERIFY2(bot->signIn(rig, kBot, kBotPassword, QStringLiteral("bot-device"), rig.botHost()),
             qPrintable(rig.serverLog()));
    core = std::make_unique<CoreOnServers>();
    QVERIFY(core->start());
    ServerInfo peerInfo;
    peerInfo.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    peer = std::make_unique<ChatPeer>();
    QVERIFY(peer->signIn(peerInfo));
}

// The user blocks the partner: once the core confirms, the partner's chat shows the blocked
// bar, and the partner's message no longer arrives. The yes to the bar's question sends the
// unblock; the bar stays until the core reports the partner unblocked, and the partner's next
// message arrives.
void tst_ChatActionsOnServers::unblockingFromTheBarLetsThePartnerThrough()
{
    // Someone else is blocked already, so the account's block list is made and in force (the
    // server took it as the default and the core told the user's other devices).
    QSignalSpy listInForce(&core->manager.xmppManager()->chatClient(), &KelvaniXMPPClient::sendPrivacySyncMessage);
    Contact someoneElse = UiRecords::row(QStringLiteral("carol"), ConversationType::User).contactCopy();
    someoneElse.setBlocked(true);
    core->manager.processCommand(CMD_BlockUser, QVariant::fromValue(someoneElse));
    QVERIFY(listInForce.wait(kWaitMs));

    ChatWindow window;
    window.resize(480, 360);
    window.setChatWidgetData(UiRecords::row(kPeer, ConversationType::User));
    window.showChatWindow(false);
    connect(&window, &ChatWindow::command, &core->manager, &Manager::processCommand);
    // As the list entry hands the core's block answers down.
    connect(&core->manager, &CommandReceiver::commandResponse, &window, [&window](Command command, QVariant value) {
        if (command == CMD_BlockUser)
            window.updateContactBlockState(value.value<Contact>());
    });
    QVERIFY(!window.blockedNotification());
    Contact partner = window.chatWidgetData().contactCopy();
    partner.setBlocked(true);
    core->manager.processCommand(CMD_BlockUser, QVariant::fromValue(partner));
    QTRY_VERIFY_WITH_TIMEOUT(window.blockedNotification() && window.blockedNotification()->isVisible(), kWaitMs);
    QVERIFY(peer->send(textFromPeer(QStringLiteral("while-blocked"), QStringLiteral("can you hear me?")), user()));

    core->answers.clear();
    BlockedNotification *bar = window.blockedNotification();
    emit PopUpWarning::instance()->popUpresponse(PopUpWarning::Yes, bar->applicator());
    QVERIFY(bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), kWaitMs);
    QVERIFY(window.composer()->input()->isVisible());
    QCOMPARE(core->payloads<Contact>(CMD_BlockUser).size(), 1);
    QVERIFY(!core->payloads<Contact>(CMD_BlockUser).constFirst().blocked());

    QVERIFY(peer->send(textFromPeer(QStringLiteral("after-unblock"), QStringLiteral("hello again")), user()));
    QTRY_VERIFY_WITH_TIMEOUT(core->pairIds().contains(QStringLiteral("after-unblock")), kWaitMs);
    // One sender's messages come in order: the blocked one would have come first.
    QVERIFY(!core->pairIds().contains(QStringLiteral("while-blocked")));
}

// The bot chat offers only the start key; pressing it starts the bot, whose answer brings a
// keyboard that replaces the start key, and the key pressed reaches the bot as its command.
void tst_ChatActionsOnServers::botAnswersTheStartKeyWithKeysThatReachIt()
{
    QList<Message> botInbox;
    connect(&bot->client, &KelvaniXMPPClient::receivedKelvani, this,
            [&botInbox](const Message &message, const QString &) { botInbox << message; });
    const auto botGot = [&botInbox](int minorType) {
        return std::any_of(botInbox.cbegin(), botInbox.cend(), [minorType](const Message &m) {
            return m.majorType() == MessageMajorType::Bot && m.minorType() == minorType;
        });
    };
    ChatWidgetData data = UiRecords::row(kBot, ConversationType::Bot);
    BotData botData = data.botData();
    botData.setKeyboard(CustomKeyboard::startBotKeyboard());
    data.setBotData(botData);
    ChatWindow window;
    window.resize(480, 360);
    window.setChatWidgetData(data);
    window.showChatWindow(false);
    connect(&window, &ChatWindow::command, &core->manager, &Manager::processCommand);
    // As the list entry does with the bot's new data.
    BotManager *bots = core->manager.findChild<BotManager *>();
    QVERIFY(bots);
    connect(bots, &BotManager::botUpdated, &window, [&window](const BotData &updated) {
        ChatWidgetData rebound = window.chatWidgetData();
        rebound.setBotData(updated);
        window.setChatWidgetData(rebound);
    });
    QVERIFY(!window.composer()->input()->isVisible());
    click(window.keyboardWidget()->buttons().constFirst());
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Start); }, kWaitMs));

    Message answer(MessageMajorType::Bot, kBot, user(), QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kText, QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kKeyboardData, QString::fromLatin1(QJsonDocument(helpKeyboard().toJsonArray())
                                                                               .toJson(QJsonDocument::Compact)
                                                                               .toBase64()));
    answer.generateMessageId();
    KelvaniXMPPMessage stanza(answer, QString());
    stanza.setTo(user() + QLatin1Char('@') + rig.host());
    QVERIFY(bot->client.sendPacket(stanza));
    QTRY_VERIFY_WITH_TIMEOUT(window.keyboardWidget()->buttons().size() == 1
                                 && window.keyboardWidget()->buttons().constFirst()->fullText() == QStringLiteral("Help"),
                             kWaitMs);
    QVERIFY(window.composer()->input()->isVisible());

    click(window.keyboardWidget()->buttons().constFirst());
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Text); }, kWaitMs));
    QCOMPARE(botInbox.last().messageBody(), QStringLiteral("/help"));
    QCOMPARE(botInbox.last().botText(), QStringLiteral("Help"));
}

QTEST_MAIN(tst_ChatActionsOnServers)
#include "tst_chatactionsonservers.moc"
