#include "managers/bots/BotManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "support/ChatAccount.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/KelvaniXMPPMessage.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString kUserPassword = QStringLiteral("bot-chat-user-pw");
const QString kBot = QStringLiteral("helperbot");
const QString kBotPassword = QStringLiteral("bot-chat-bot-pw");
const int kWaitMs = 20000;

CustomKeyboard helpKeyboard()
{
    CustomKey key;
    key.setCommand(QStringLiteral("/help"));
    key.setText(QStringLiteral("Help"));
    CustomKeyboard board;
    board.setRows({CustomKeyboard::Row{key}});
    return board;
}

} // namespace

// The bot manager of a signed-in user against a bot account on the private chat server's
// bot host: the start message reaches the bot, the bot's answer brings a keyboard, and the
// key the user presses reaches the bot as its command.
class tst_BotChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startIsAnsweredWithAKeyboardAndAKeyPressReachesTheBot();

private:
    // Every message the bot account received, oldest first.
    QList<Message> botInbox;
    ProsodyRig rig;
    std::unique_ptr<ChatAccount> user;
    std::unique_ptr<ChatAccount> bot;
    std::unique_ptr<BotManager> manager;
};

void tst_BotChat::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerMessageMetaTypes();
    registerEntityMetaTypes();
    QDir(DataBase::dataFolder()).removeRecursively();
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    const QString me = QStringLiteral("botuser");
    QVERIFY2(rig.addAccount(me, kUserPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kBot, kBotPassword, rig.botHost()), qPrintable(rig.errorString()));
    Globals::setUserName(me);
    BotAddress::setBotDomain(rig.botHost());
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));

    // A client takes its host as the process's chat domain when it connects: the user's
    // signs in last, so that the chat domain is the user's.
    bot = std::make_unique<ChatAccount>();
    QVERIFY2(bot->signIn(rig, kBot, kBotPassword, QStringLiteral("bot-device"), rig.botHost()), qPrintable(rig.serverLog()));
    user = std::make_unique<ChatAccount>();
    QVERIFY2(user->signIn(rig, me, kUserPassword, QStringLiteral("user-device")), qPrintable(rig.serverLog()));
    connect(&bot->client, &KelvaniXMPPClient::receivedKelvani, this,
            [this](const Message &message, const QString &) { botInbox << message; });

    manager = std::make_unique<BotManager>();
    manager->startLoading();
    connect(manager.get(), &BotManager::sendMessage, &user->client, &KelvaniXMPPClient::SendMessage);
    connect(&user->client, &KelvaniXMPPClient::messageSent, manager.get(), &BotManager::messageSent);
    connect(&user->client, &KelvaniXMPPClient::receivedKelvani, manager.get(),
            [this](const Message &message, const QString &) { manager->incommingMessage(message); });
}

// Start sends a START message to the bot's address; once it is sent the start key is gone;
// the bot's answer with a keyboard gives the user those keys, and pressing one sends its
// command to the bot.
void tst_BotChat::startIsAnsweredWithAKeyboardAndAKeyPressReachesTheBot()
{
    QSignalSpy started(manager.get(), &BotManager::botStarted);
    QSignalSpy updated(manager.get(), &BotManager::botUpdated);
    BotData data;
    data.setId(kBot);
    data.setName(QStringLiteral("Helper"));
    data.setKeyboard(CustomKeyboard::startBotKeyboard());
    manager->processCommand(CMD_BotStart, QVariant::fromValue(data));

    const auto botGot = [this](int minorType) {
        return std::any_of(botInbox.cbegin(), botInbox.cend(), [minorType](const Message &m) {
            return m.majorType() == MessageMajorType::Bot && m.minorType() == minorType;
        });
    };
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Start); }, kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, kWaitMs);
    BotData listed;
    QVERIFY(manager->findBot(kBot, &listed));
    QVERIFY(listed.keyboard().isEmpty());

    // The bot answers from its own address with a keyboard.
    Message answer(MessageMajorType::Bot, kBot, Globals::userName(), QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kText, QStringLiteral("Welcome"));
    answer.insertJsonValue(MessageKeys::kKeyboardData,
                           QString::fromLatin1(QJsonDocument(helpKeyboard().toJsonArray()).toJson(QJsonDocument::Compact).toBase64()));
    answer.generateMessageId();
    KelvaniXMPPMessage stanza(answer, QString());
    stanza.setTo(Globals::userName() + QLatin1Char('@') + rig.host());
    updated.clear();
    QVERIFY(bot->client.sendPacket(stanza));
    QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), kWaitMs);
    QVERIFY(manager->findBot(kBot, &listed));
    QCOMPARE(listed.keyboard(), helpKeyboard());

    CustomKeyClick click;
    click.setCommand(QStringLiteral("/help"));
    click.setText(QStringLiteral("Help"));
    click.setConversationId(kBot);
    manager->processCommand(CMD_BotKeyPressed, QVariant::fromValue(click));
    QVERIFY(QTest::qWaitFor([&] { return botGot(MessageMinorType::Text); }, kWaitMs));
    const Message key = botInbox.last();
    QCOMPARE(key.messageBody(), QStringLiteral("/help"));
    QCOMPARE(key.botText(), QStringLiteral("Help"));
}

QTEST_GUILESS_MAIN(tst_BotChat)
#include "tst_botchat.moc"
