#include "managers/bots/BotManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ControlMetaTypes.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/entity/LookupResult.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "support/EnumNames.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString Me = QStringLiteral("me");
const QString B1 = QStringLiteral("b1");
const QString B2 = QStringLiteral("b2");

CustomKeyboard keyboard(const QString &command)
{
    CustomKey key;
    key.setCommand(command);
    key.setText(QStringLiteral("label ") + command);
    CustomKeyboard board;
    board.setRows({CustomKeyboard::Row{key}});
    return board;
}

QString base64Of(const CustomKeyboard &board)
{
    return QString::fromLatin1(QJsonDocument(board.toJsonArray()).toJson(QJsonDocument::Compact).toBase64());
}

// A short name for a keyboard in rows: "none" (no rows), "start" (the start key), "blank"
// (a key without command), "empty rows" (rows without any key, which a chat shows as
// nothing) or the commands joined with "+".
QString nameOf(const CustomKeyboard &board)
{
    if (board.isEmpty())
        return QStringLiteral("none");
    if (board.hasStartBotKey())
        return QStringLiteral("start");
    QStringList commands;
    for (const CustomKeyboard::Row &row : board.rows()) {
        for (const CustomKey &key : row)
            commands << (key.command().isEmpty() ? QStringLiteral("blank") : key.command());
    }
    return commands.isEmpty() ? QStringLiteral("empty rows") : commands.join(QLatin1Char('+'));
}

CustomKeyboard keyboardNamed(const QString &name)
{
    if (name == QLatin1String("none"))
        return CustomKeyboard();
    if (name == QLatin1String("start"))
        return CustomKeyboard::startBotKeyboard();
    if (name == QLatin1String("blank"))
        return BotManager::blankKeyKeyboard();
    return keyboard(name);
}

BotData botData(const QString &id, const QString &board = QStringLiteral("none"))
{
    BotData data;
    data.setId(id);
    data.setName(QStringLiteral("name of ") + id);
    data.setAvatarThumbnailURL(QStringLiteral("https://files.test/") + id + QStringLiteral(".jpg"));
    data.setKeyboard(keyboardNamed(board));
    return data;
}

Message botText(const QString &bot, const QString &id, qint64 time, bool mine = false, int minor = MessageMinorType::Text)
{
    Message msg(MessageMajorType::Bot, mine ? Me : bot, bot, QStringLiteral("text ") + id);
    msg.setMinorType(minor);
    msg.setMessageId(id);
    msg.setSendTimeInGmt(time);
    msg.insertJsonValue(MessageKeys::kText, QStringLiteral("shown ") + id);
    return msg;
}

Message withKeyboardText(Message msg, const QString &text)
{
    msg.insertJsonValue(MessageKeys::kKeyboardData, text);
    return msg;
}

QJsonObject botReply(const BotData &data)
{
    return {{ApiKeys::BotData, data.toJson()}};
}

// One bot manager as the central manager drives it, everything it says written down as a
// line of its road.
struct Road {
    std::unique_ptr<BotManager> manager;
    QStringList lines;
    QList<Message> sent;
    QList<QVariant> answers;

    Road() { make(); }

    void make()
    {
        manager = std::make_unique<BotManager>();
        BotManager *m = manager.get();
        QObject::connect(m, &AbstractManager::start, m, [this](ApiProcedure::Type p, QHash<QString, QJsonValue> in) {
            lines << QStringLiteral("ask %1 %2").arg(EnumNames::procedure(p), in.value(ApiKeys::BotID).toString());
        });
        QObject::connect(m, &BotManager::botAdded, m, [this](const BotData &d) { lines << "added " + d.id(); });
        QObject::connect(m, &BotManager::botUpdated, m, [this](const BotData &d) {
            lines << QStringLiteral("updated %1 %2 keyboard %3").arg(d.id(), d.name(), nameOf(d.keyboard()));
        });
        QObject::connect(m, &BotManager::sendMessage, m, [this](const Message &msg) {
            sent << msg;
            lines << QStringLiteral("send %1/%2").arg(msg.from(), msg.minorTypeName());
        });
        QObject::connect(m, &BotManager::botStarted, m, [this](const Message &msg) { lines << "started " + msg.from(); });
        QObject::connect(m, &BotManager::resetUnreadCount, m, [this](const QString &id) { lines << "reset " + id; });
        QObject::connect(m, &BotManager::notification, m, [this](const NotificationMessage &n) {
            lines << QStringLiteral("notify %1 \"%2\" %3").arg(n.message().messageId(), n.title(), n.avatarURL());
        });
        QObject::connect(m, &BotManager::receivedArchiveMessages, m, [this](const QList<Message> &msgs) {
            lines << QStringLiteral("archive messages %1").arg(msgs.size());
        });
        QObject::connect(m, &CommandReceiver::commandResponse, m, [this](Command c, const QVariant &v) {
            answers << v;
            QString detail;
            if (c == CMD_MessageAdded)
                detail = v.value<Message>().messageId();
            else if (c == CMD_MessageStateChanged)
                detail = QStringLiteral("%1=%2").arg(v.value<MessageStateChange>().messageId()).arg(v.value<MessageStateChange>().state());
            else if (c == CMD_BotLookupResult || c == CMD_BotOpenProfile)
                detail = v.value<BotData>().name() + " keyboard " + nameOf(v.value<BotData>().keyboard());
            else if (c == CMD_ForwardInfo)
                detail = v.value<ForwardInfo>().getMessageId() + " " + v.value<ForwardInfo>().getBotData().id();
            else if (c == CMD_GetMessages)
                detail = QStringLiteral("%1 %2").arg(v.value<MessageReply>().messages().size()).arg(v.value<MessageReply>().type());
            lines << QStringLiteral("answer %1 %2").arg(EnumNames::command(c), detail).trimmed();
        });
        m->startLoading();
        m->loadAllBots();
    }
    // A fresh manager on the same store, as after a restart.
    void restart()
    {
        manager.reset();
        make();
    }
    void reply(ApiProcedure::Type procedure, const QJsonObject &object)
    {
        manager->processReply(procedure, object);
        manager->result(procedure, ApiResultCode::Success);
    }
    QString keyboardOf(const QString &id) const
    {
        BotData data;
        return manager->findBot(id, &data) ? nameOf(data.keyboard()) : QStringLiteral("unlisted");
    }
    // A listed bot with its data and keyboard, as the store has it.
    void list(const BotData &data)
    {
        manager->processCommand(CMD_BotStart, QVariant::fromValue(data));
        lines.clear();
        sent.clear();
    }
    QStringList take()
    {
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }
};

} // namespace

class tst_BotManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void botsPersistWithTheirKeyboards();
    void messageFromAnUnlistedBotListsItAndIsStored();
    void botDataRepliesKeepTheKeyboard();
    void keyboardRule_data();
    void keyboardRule();
    void startSendsAndOnItsAcknowledgementClearsTheKeys();
    void stopChangesTheKeyboardOnlyWhenSent();
    void keyPressStoresAndSendsTheKeysCommand_data();
    void keyPressStoresAndSendsTheKeysCommand();
    void sentAndFailedStates();
    void seenReceipt_data();
    void seenReceipt();
    void archivePage_data();
    void archivePage();
    void notificationsWaitForTheirOwnBot();
    void lookupsProfilesAndForwardOrigins_data();
    void lookupsProfilesAndForwardOrigins();
    void changedBotDataIsFetched();
};

void tst_BotManager::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerMessageMetaTypes();
    registerEntityMetaTypes();
    registerControlMetaTypes();
    registerHandlerMetaTypes();
    Globals::setUserName(Me);
}

void tst_BotManager::init()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

// The store keeps "_botIds" and one record per bot with its keyboard; a restart lists the
// bots again, silently, and skips an id whose record is gone.
void tst_BotManager::botsPersistWithTheirKeyboards()
{
    {
        Road road;
        road.list(botData(B1, QStringLiteral("go")));
        road.list(botData(B2, QStringLiteral("start")));
        road.list(botData(QStringLiteral("b3")));
    }
    {
        DataBase raw;
        raw.setDBName(QStringLiteral("_botManager"), true);
        QString ids;
        QVERIFY(raw.getString(QStringLiteral("_botIds"), ids));
        QStringList sortedIds = ids.split(QLatin1Char(','));
        sortedIds.sort();
        QCOMPARE(sortedIds, QStringList({B1, B2, QStringLiteral("b3")}));
        QJsonObject record;
        QVERIFY(raw.getJsonObject(B1, record));
        QCOMPARE(record.value(QStringLiteral("Name")).toString(), QStringLiteral("name of b1"));
        QCOMPARE(record.value(QStringLiteral("KEYBOARD_DATA")).toArray().size(), 1);
        raw.removeKey(QStringLiteral("b3"));
    }
    Road road;
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("go"));
    QCOMPARE(road.keyboardOf(B2), QStringLiteral("start"));
    QCOMPARE(road.keyboardOf(QStringLiteral("b3")), QStringLiteral("unlisted"));
    QCOMPARE(road.manager->loadAllBots().size(), 2);
    QVERIFY(!road.lines.contains(QStringLiteral("added b1")));
}

// A message, incoming or the user's own, naming a bot that is not listed lists it by id,
// asks for its data, applies the keyboard it carries and is stored and shown.
void tst_BotManager::messageFromAnUnlistedBotListsItAndIsStored()
{
    Road road;
    road.manager->incommingMessage(withKeyboardText(botText(B1, QStringLiteral("m1"), 1000), base64Of(keyboard("a"))));
    QCOMPARE(road.take(), QStringList({"added b1", "ask BotGetData b1", "updated b1  keyboard a", "answer CMD_MessageAdded m1"}));
    road.manager->processMessage(botText(B2, QStringLiteral("m2"), 1000, true));
    QCOMPARE(road.take(), QStringList({"added b2", "answer CMD_MessageAdded m2"}));
    road.reply(ApiProcedure::BotGetData, botReply(botData(B1)));
    QCOMPARE(road.take(), QStringList({"updated b1 name of b1 keyboard a", "ask BotGetData b2"}));
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("a"));
    road.restart();
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("a"));
}

// "Bot Get Data" refreshes only a listed bot; "Bot Get Data and Add" lists a new one with
// the data as it came; neither ever changes a listed bot's keyboard.
void tst_BotManager::botDataRepliesKeepTheKeyboard()
{
    Road road;
    road.manager->processControlMessage(Message());
    road.reply(ApiProcedure::BotGetData, botReply(botData(B1, QStringLiteral("x"))));
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("unlisted"));

    // A bot the conversation list names is listed offering its start key.
    road.manager->conversationListInitialBotChats({B1, QString()});
    QCOMPARE(road.take(), QStringList({"added b1", "ask BotGetDataAndAdd b1"}));
    road.reply(ApiProcedure::BotGetDataAndAdd, botReply(botData(B1, QStringLiteral("x"))));
    QCOMPARE(road.take(), QStringList({"updated b1 name of b1 keyboard start"}));

    road.manager->startBotGetDataAndAdd(B2);
    road.take();
    road.manager->dbBotRemoved(B2);
    road.reply(ApiProcedure::BotGetDataAndAdd, botReply(botData(B2, QStringLiteral("y"))));
    QCOMPARE(road.take(), QStringList({"added b2"}));
    // The wire form carries no keyboard: a bot a reply adds starts without keys.
    QCOMPARE(road.keyboardOf(B2), QStringLiteral("none"));
}

// The keyboard changes only by the rule: a stop message blanks it, a readable keyboard
// replaces it (an equal one writes nothing), and a message without one removes only the
// start key; an unreadable keyboard changes nothing.
void tst_BotManager::keyboardRule_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("keyboardText");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("updated");

    const QString none; // no "KEYBOARD_DATA" at all
    const int text = MessageMinorType::Text;
    const int stop = MessageMinorType::Stop;
    QTest::newRow("stop blanks the keys") << "go" << stop << none << "blank" << true;
    QTest::newRow("a new keyboard replaces the old") << "go" << text << base64Of(keyboard("next")) << "next" << true;
    QTest::newRow("an equal keyboard writes nothing") << "go" << text << base64Of(keyboard("go")) << "go" << false;
    QTest::newRow("unreadable keyboard, start key stays") << "start" << text << "%%not base64%%" << "start" << false;
    QTest::newRow("empty keyboard text changes nothing") << "start" << text << "" << "start" << false;
    QTest::newRow("no keyboard removes the start key") << "start" << text << none << "none" << true;
    QTest::newRow("no keyboard keeps other keys") << "go" << text << none << "go" << false;
}

void tst_BotManager::keyboardRule()
{
    QFETCH(QString, before);
    QFETCH(int, minor);
    QFETCH(QString, keyboardText);
    Road road;
    road.list(botData(B1, before));
    Message msg = botText(B1, QStringLiteral("m1"), 1000, false, minor);
    if (!keyboardText.isNull())
        msg = withKeyboardText(msg, keyboardText);
    road.manager->incommingMessage(msg);
    QTEST(road.keyboardOf(B1), "after");
    QTEST(road.lines.filter(QStringLiteral("updated")).size() == 1, "updated");
    road.restart();
    QTEST(road.keyboardOf(B1), "after");
}

// Start stores the bot as given, announces and sends a START message; when the server has
// it, the keys go, the start is announced again and nothing else is marked.
void tst_BotManager::startSendsAndOnItsAcknowledgementClearsTheKeys()
{
    Road road;
    road.manager->processCommand(CMD_BotStart, QVariant::fromValue(BotData()));
    QVERIFY(road.lines.isEmpty());
    road.manager->processCommand(CMD_BotStart, QVariant::fromValue(botData(B1, QStringLiteral("start"))));
    QCOMPARE(road.take(), QStringList({"added b1", "started b1", "send b1/START"}));
    const Message start = road.sent.value(0);
    QCOMPARE(start.messageBody(), QStringLiteral(" "));
    QCOMPARE(start.majorType(), int(MessageMajorType::Bot));
    QVERIFY(!start.messageId().isEmpty());
    QVERIFY(start.sendTimeInGmt() > 0);
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("start"));

    road.manager->messageSent(start);
    QCOMPARE(road.take(), QStringList({"updated b1 name of b1 keyboard none", "started b1"}));
    road.manager->processCommand(CMD_BotStart, QVariant::fromValue(botData(B1, QStringLiteral("start"))));
    QCOMPARE(road.take().first(), QStringLiteral("updated b1 name of b1 keyboard start"));
}

// Stop goes out only for a listed bot, without text or time; the keyboard stays until the
// server has the message, which then changes no message state.
void tst_BotManager::stopChangesTheKeyboardOnlyWhenSent()
{
    Road road;
    road.manager->processCommand(CMD_BotStop, B1);
    QVERIFY(road.lines.isEmpty());
    road.list(botData(B1, QStringLiteral("go")));
    road.manager->processCommand(CMD_BotStop, B1);
    QCOMPARE(road.take(), QStringList({"send b1/STOP"}));
    const Message stop = road.sent.value(0);
    QVERIFY(stop.messageBody().isEmpty());
    QCOMPARE(stop.sendTimeInGmt(), qint64(0));
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("go"));
    road.manager->messageSent(stop);
    QCOMPARE(road.take(), QStringList({"updated b1 name of b1 keyboard blank"}));
}

// A key press of a listed bot stores the key's message, unsent, shows it and sends it;
// it does not run the keyboard rule. A bot no longer listed gets nothing, and so does a key
// without a command, which would reach the bot as an empty message.
void tst_BotManager::keyPressStoresAndSendsTheKeysCommand_data()
{
    QTest::addColumn<QString>("bot");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("road");
    QTest::newRow("listed") << B1 << QStringLiteral("/help") << QStringList{"answer CMD_MessageAdded", "send b1/TEXT"};
    QTest::newRow("not listed") << B2 << QStringLiteral("/help") << QStringList{};
    QTest::newRow("a key without a command") << B1 << QString() << QStringList{};
}

void tst_BotManager::keyPressStoresAndSendsTheKeysCommand()
{
    QFETCH(QString, bot);
    QFETCH(QString, command);
    Road road;
    road.list(botData(B1, QStringLiteral("start")));
    CustomKeyClick click;
    click.setCommand(command);
    click.setText(QStringLiteral("Help"));
    click.setConversationId(bot);
    road.manager->processCommand(CMD_BotKeyPressed, QVariant::fromValue(click));
    QStringList heard = road.take();
    if (!heard.isEmpty())
        heard[0] = heard[0].section(QLatin1Char(' '), 0, 1);
    QTEST(heard, "road");
    QCOMPARE(road.keyboardOf(B1), QStringLiteral("start"));
    if (road.sent.isEmpty())
        return;
    const Message key = road.sent.first();
    QCOMPARE(key.messageBody(), QStringLiteral("/help"));
    QCOMPARE(key.botText(), QStringLiteral("Help"));
    QCOMPARE(key.minorType(), int(MessageMinorType::Text));
    QCOMPARE(key.state(), int(MessageState::NotSent));
    QCOMPARE(key.userId(), Me);
    QVERIFY(key.sendTimeInGmt() > 0);
    MessageRequest request(B1, QString(), 20, MessageMajorType::Bot);
    road.manager->requestArchive(request);
    QCOMPARE(road.take().value(0), QStringLiteral("answer CMD_GetMessages 1 7"));
}

// A sent text becomes seen with the earlier unseen messages of its chat; a failed one
// is marked failed alone; a message of a bot not listed changes nothing.
void tst_BotManager::sentAndFailedStates()
{
    Road road;
    road.list(botData(B1));
    road.manager->incommingMessage(botText(B1, QStringLiteral("m1"), 1000));
    road.manager->processMessage(botText(B1, QStringLiteral("m2"), 2000, true));
    road.manager->processMessage(botText(B1, QStringLiteral("m3"), 3000, true));
    road.take();
    road.manager->messageSendFailed(botText(B1, QStringLiteral("m3"), 3000, true));
    QCOMPARE(road.take(), QStringList({"answer CMD_MessageStateChanged m3=4"}));
    road.manager->messageSent(botText(B1, QStringLiteral("m2"), 2500, true));
    QCOMPARE(road.take(), QStringList({"answer CMD_MessageStateChanged m2=3", "answer CMD_MessageStateChanged m1=3"}));
    road.manager->messageSent(botText(B2, QStringLiteral("m9"), 2500, true));
    QVERIFY(road.lines.isEmpty());
}

// The seen receipt names the changed ids, goes to the bot as a bot control message; a chat
// read again with nothing new since its last receipt, one whose newest message is the
// user's own, or an empty one, sends none but still resets its count. A chat of no bot is
// not answered.
void tst_BotManager::seenReceipt_data()
{
    QTest::addColumn<QList<bool>>("mine");
    QTest::addColumn<bool>("seenBefore");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("two unread") << QList<bool>{false, false} << false << QStringList{"m1", "m0"};
    QTest::newRow("read again with nothing new: no second receipt") << QList<bool>{false, false} << true
                                                                       << QStringList{};
    QTest::newRow("newest is the user's own") << QList<bool>{false, true} << false << QStringList{};
    QTest::newRow("empty chat") << QList<bool>{} << false << QStringList{};
}

void tst_BotManager::seenReceipt()
{
    QFETCH(QList<bool>, mine);
    QFETCH(bool, seenBefore);
    QFETCH(QStringList, ids);
    Road road;
    QVERIFY(!road.manager->respondSendSeen(B1));
    road.list(botData(B1));
    for (int i = 0; i < mine.size(); ++i)
        road.manager->processMessage(botText(B1, QStringLiteral("m%1").arg(i), 1000 + i, mine.at(i)));
    if (seenBefore)
        road.manager->respondSendSeen(B1);
    road.lines.clear();
    road.sent.clear();
    QVERIFY(road.manager->respondSendSeen(B1));
    QCOMPARE(road.lines.last(), QStringLiteral("reset b1"));
    QCOMPARE(road.sent.size(), ids.isEmpty() ? 0 : 1);
    if (ids.isEmpty())
        return;
    const Message control = road.sent.first();
    QCOMPARE(control.minorType(), int(MessageMinorType::Seen));
    QCOMPARE(control.from(), B1);
    QCOMPARE(control.messageUsername(), B1);
    QCOMPARE(control.controlMessageConversationType(), int(ConversationType::Bot));
    const SeenMessage receipt(control);
    QCOMPARE(receipt.messageIds(), ids);
    QCOMPARE(receipt.secondaryMessageId(), ids.first());
    QVERIFY(receipt.seenTime() > 0);
}

// A history page lists its bot, keeps only messages shown in a chat, answers the page as a
// bot page, and lets its newest message (whichever end it stands at) change the keyboard
// unless the chat already holds something newer.
void tst_BotManager::archivePage_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("newestFirst");
    QTest::addColumn<qint64>("storedTime");
    QTest::addColumn<QStringList>("road");
    QTest::addColumn<QString>("keyboard");
    const QStringList stored{"answer CMD_MessageAdded p1", "answer CMD_MessageAdded p3", "archive messages 2",
                             "answer CMD_GetMessages 2 7"};
    QTest::newRow("unlisted bot") << false << false << qint64(0)
                                  << (QStringList{"added b1", "ask BotGetData b1", "updated b1  keyboard k3"} + stored) << "k3";
    QTest::newRow("newest first") << true << true << qint64(0) << (QStringList{"updated b1 name of b1 keyboard k3"} + stored)
                                  << "k3";
    QTest::newRow("same time as the stored newest") << true << false << qint64(3000)
                                                    << (QStringList{"updated b1 name of b1 keyboard k3"} + stored) << "k3";
    QTest::newRow("older than the stored newest") << true << false << qint64(3001) << stored << "go";
}

void tst_BotManager::archivePage()
{
    QFETCH(bool, listed);
    QFETCH(bool, newestFirst);
    QFETCH(qint64, storedTime);
    Road road;
    if (listed)
        road.list(botData(B1, QStringLiteral("go")));
    if (storedTime)
        road.manager->processMessage(botText(B1, QStringLiteral("local"), storedTime, true));
    road.lines.clear();

    Message receipt = botText(B1, QStringLiteral("p2"), 2000);
    receipt.setMajorType(MessageMajorType::ControlMessage);
    receipt.setMinorType(MessageMinorType::Seen);
    QList<Message> page{botText(B1, QStringLiteral("p1"), 1000), receipt,
                        withKeyboardText(botText(B1, QStringLiteral("p3"), 3000), base64Of(keyboard("k3")))};
    if (newestFirst)
        std::reverse(page.begin(), page.end());
    ArchiveCallResult result(ArchiveCall(B1, QStringLiteral("top"), 20));
    result.setMessages(page);
    result.setSuccessful(true);
    result.setMoreMessagesExist(true);
    road.manager->botArchiveReceived(result);
    QStringList heard = road.take();
    if (newestFirst) // stored in page order
        heard.swapItemsAt(heard.indexOf("answer CMD_MessageAdded p3"), heard.indexOf("answer CMD_MessageAdded p1"));
    QTEST(heard, "road");
    QTEST(road.keyboardOf(B1), "keyboard");
    const MessageReply reply = road.answers.last().value<MessageReply>();
    QCOMPARE(reply.conversationId(), B1);
    QCOMPARE(reply.fromMessageId(), QStringLiteral("top"));
    QCOMPARE(reply.count(), 20);
    QVERIFY(reply.fromArchive());
    QVERIFY(reply.moreMessagesExist());

    // A failed request answers an empty page.
    ArchiveCallResult failed(ArchiveCall(B1, QStringLiteral("old"), 20));
    road.manager->botArchiveReceived(failed);
    QCOMPARE(road.take(), QStringList({"archive messages 0", "answer CMD_GetMessages 0 7"}));
}

// Each waiting notice is shown with the name and picture of the bot that wrote it, when
// that bot's own data arrives; data of another bot answers none of them, and none is lost.
void tst_BotManager::notificationsWaitForTheirOwnBot()
{
    Road road;
    const Message one = botText(B1, QStringLiteral("n1"), 1000);
    const Message two = botText(B2, QStringLiteral("n2"), 1000);
    const Message three = botText(B1, QStringLiteral("n3"), 1000);
    for (const Message &msg : {one, two, three}) {
        road.manager->incommingMessage(msg);
        road.manager->incommingMessageNotification(msg);
    }
    road.manager->incommingMessageNotification(botText(B1, QStringLiteral("own"), 1000, true));
    QVERIFY(road.lines.filter(QStringLiteral("notify")).isEmpty());
    road.take();
    road.manager->botDataReceived(botData(B2));
    QCOMPARE(road.lines.filter(QStringLiteral("notify")),
             QStringList({R"(notify n2 "name of b2" https://files.test/b2.jpg)"}));
    road.take();
    road.manager->botDataReceived(botData(B1));
    QCOMPARE(road.lines.filter(QStringLiteral("notify")),
             QStringList({R"(notify n1 "name of b1" https://files.test/b1.jpg)",
                          R"(notify n3 "name of b1" https://files.test/b1.jpg)"}));
    road.take();
    // A named bot is shown at once.
    road.manager->incommingMessageNotification(botText(B1, QStringLiteral("n4"), 1000));
    QCOMPARE(road.take(), QStringList({R"(notify n4 "name of b1" https://files.test/b1.jpg)"}));
}

// A lookup of a listed bot answers with the stored bot, an unlisted one with the blank-key
// keyboard; a profile of a listed bot is answered at once, otherwise asked for; a forward
// origin with a domain matches the bot before its "@".
void tst_BotManager::lookupsProfilesAndForwardOrigins_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("heard");
    QTest::newRow("lookup of a listed bot") << "lookup b1" << "answer CMD_BotLookupResult name of b1 keyboard go";
    QTest::newRow("lookup of an unlisted bot") << "lookup b2" << "answer CMD_BotLookupResult server b2 keyboard blank";
    QTest::newRow("lookup of a user") << "lookup-user b1" << "";
    QTest::newRow("profile of a listed bot") << "profile b1" << "answer CMD_BotOpenProfile name of b1 keyboard go";
    QTest::newRow("profile of an unlisted bot") << "profile b2" << "ask BotOpenProfile b2";
    QTest::newRow("forward from a listed bot with domain") << "forward b1@bot.example" << "answer CMD_ForwardInfo m5 b1";
    QTest::newRow("forward from a listed bot, bare id") << "forward b1" << "answer CMD_ForwardInfo m5 b1";
    QTest::newRow("forward from an unlisted bot") << "forward b2@bot.example" << "ask BotGetDataAsForwardDetail b2@bot.example";
}

void tst_BotManager::lookupsProfilesAndForwardOrigins()
{
    QFETCH(QString, step);
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString arg = step.section(QLatin1Char(' '), 1);
    Road road;
    road.list(botData(B1, QStringLiteral("go")));
    if (verb.startsWith(QLatin1String("lookup"))) {
        LookupResult result;
        result.setType(verb == QLatin1String("lookup") ? LookupResult::BotData : LookupResult::UserData);
        result.setKey(arg);
        BotData server = botData(arg, QStringLiteral("srv"));
        server.setName(QStringLiteral("server ") + arg);
        result.setMetaData(server.toJson());
        road.manager->processBotLookup(result);
    } else if (verb == QLatin1String("profile")) {
        road.manager->processCommand(CMD_BotOpenProfile, arg);
    } else {
        MessageForwardInfo info;
        info.setChatId(QStringLiteral("c1"));
        info.setMessageId(QStringLiteral("m5"));
        info.setForwardUserId(arg);
        info.setForwardMessageId(QStringLiteral("f1"));
        info.setForwardGroupType(ConversationType::Bot);
        road.manager->respondGetForwardDetails(info);
    }
    QTEST(road.take().join(QLatin1Char('|')), "heard");
    // A detail for another bot is not answered.
    MessageForwardInfo other;
    other.setForwardUserId(QStringLiteral("b2@bot.example"));
    QVERIFY(!road.manager->respondForwardDetailToUI(other, botData(B1)));
}

// A BOT_CHANGE_METADATA control message asks for the named bot's data; other control
// kinds are left to their managers.
void tst_BotManager::changedBotDataIsFetched()
{
    Road road;
    road.list(botData(B1));
    Message changed;
    changed.setMajorType(MessageMajorType::ControlMessage);
    changed.setMinorType(MessageMinorType::BotChangeMetadata);
    changed.setJsonObject({{QStringLiteral("BOT_ID"), B1}});
    road.manager->processControlMessage(changed);
    QCOMPARE(road.take(), QStringList({"ask BotGetData b1"}));
    road.reply(ApiProcedure::BotGetData, botReply(botData(B1, QStringLiteral("ignored"))));
    QCOMPARE(road.take(), QStringList({"updated b1 name of b1 keyboard none"}));
}

QTEST_GUILESS_MAIN(tst_BotManager)
#include "tst_botmanager.moc"
