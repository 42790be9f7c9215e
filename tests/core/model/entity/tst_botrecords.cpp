/*
 * Checks how bots, their keyboards, keyboard keys and key clicks are read from and written to
 * JSON, both in the wire form and in the stored form that adds the keyboard. Many tests begin with
 * an object that already holds values, to show whether a read replaces, clears or keeps them. The
 * start key links the types: a keyboard that contains it marks its bot as not started, and a
 * keyboard of blank keys is offered as the start key. Malformed input is covered row by row, with
 * the return value and the remaining content checked together.
 */
#include "EntityTestSupport.h"
#include "model/entity/BotData.h"
#include "model/entity/CustomKeyClick.h"
#include "model/entity/CustomKeyboard.h"

#include <QtTest>

using namespace EntityTest;

namespace {

CustomKey key(const QString &command, const QString &text)
{
    CustomKey result;
    result.setCommand(command);
    result.setText(text);
    return result;
}

// Rows of two keys and one key. Tests use it as existing content, so that a read which appends, or
// a failed read which erases, changes the row count from 2.
CustomKeyboard twoRowKeyboard()
{
    CustomKeyboard keyboard;
    keyboard.setRows({{key("/a", "A"), key("/b", "B")}, {key("/c", "C")}});
    return keyboard;
}

// Compact JSON in base64, the encoding that CustomKeyboard::fromBase64() is tested with.
QByteArray base64(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact).toBase64();
}

// Holds the eight wire fields, with the id written as a chat address so that reading has to cut
// off the host part.
QJsonObject fullBotJson()
{
    return QJsonObject{
        {"ID", "weather@bot.example"},
        {"Name", "Weather"},
        {"StartText", "Hello"},
        {"Description", "forecasts"},
        {"AvatarThumbnailURL", servedUrl("/t.jpg")},
        {"AvatarURL", servedUrl("/a.jpg")},
        {"Link", "weather"},
        {"Official", "2"},
    };
}

} // namespace

class tst_BotRecords : public QObject
{
    Q_OBJECT

private slots:
    void keyReads_data();
    void keyReads();
    void startBotKey_data();
    void startBotKey();
    void clickIsEmpty_data();
    void clickIsEmpty();

    void keyboardFromJsonArray_data();
    void keyboardFromJsonArray();
    void keyboardReadAgainReplacesRows();
    void startKeyboardRoundTrip();
    void offeredKeys_data();
    void offeredKeys();
    void keyboardFromBase64_data();
    void keyboardFromBase64();

    void botId_data();
    void botId();
    void botOfficial_data();
    void botOfficial();
    void botWireAndStoredForms();
    void botStoredFormWithoutIdOrKeyboard();
    void botClearKeepsThreeFields();
};

// The read column is the return value, which depends on the command alone. The text is still taken
// over when the read reports false.
void tst_BotRecords::keyReads_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << QJsonObject{{"command", "/go"}, {"text", "Go"}} << true << "/go"
                          << "Go";
    QTest::newRow("text without command") << QJsonObject{{"text", "Go"}} << false << ""
                                          << "Go";
    QTest::newRow("command without text") << QJsonObject{{"command", "/go"}} << true << "/go"
                                          << "";
    // A number is not converted to text, so the command ends up empty and the read fails.
    QTest::newRow("number command") << QJsonObject{{"command", 5}, {"text", "Go"}} << false
                                    << "" << "Go";
}

void tst_BotRecords::keyReads()
{
    QFETCH(QJsonObject, json);
    QFETCH(bool, read);
    QFETCH(QString, command);
    QFETCH(QString, text);
    // Starts with old values to show that a missing field is cleared, not left at "/old" or "Old".
    CustomKey result = key("/old", "Old");
    QCOMPARE(result.fromJson(json), read);
    QCOMPARE(result.command(), command);
    QCOMPARE(result.text(), text);
    CustomKey again;
    // The return value is ignored on purpose: a key without a command reads as false, yet must
    // come back equal.
    again.fromJson(result.toJson());
    QVERIFY(again == result);
}

// The command has to match to the character: "_startBot" has 9 and 13 underscores follow, 22 in
// all. With 12 underscores, or another letter case, it is an ordinary command.
void tst_BotRecords::startBotKey_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("start");
    QTest::newRow("exact word") << "_startBot_____________" << true;
    QTest::newRow("one underscore fewer") << "_startBot____________" << false;
    QTest::newRow("other case") << "_StartBot_____________" << false;
    QTest::newRow("plain command") << "/start" << false;
}

void tst_BotRecords::startBotKey()
{
    QFETCH(QString, command);
    QFETCH(bool, start);
    QCOMPARE(CustomKey::startBotCommand().size(), 22);
    QCOMPARE(key(command, "x").isStartBotKey(), start);
    CustomKeyboard keyboard;
    // The key under test sits last in the second row, so a search that stopped at the first row or
    // the first key would miss it.
    keyboard.setRows({{key("/a", "A")}, {key("/b", "B"), key(command, "Start")}});
    QCOMPARE(keyboard.hasStartBotKey(), start);
    BotData bot;
    bot.setKeyboard(keyboard);
    // Being started is derived from the keyboard and not stored separately: a bot counts as
    // started when its keyboard has no start key.
    QCOMPARE(bot.isStarted(), !start);
}

void tst_BotRecords::clickIsEmpty_data()
{
    QTest::addColumn<QString>("conversationId");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("empty");
    QTest::newRow("both set") << "bot1" << "/go" << false;
    QTest::newRow("no conversation") << "" << "/go" << true;
    QTest::newRow("no command") << "bot1" << "" << true;
}

void tst_BotRecords::clickIsEmpty()
{
    QFETCH(QString, conversationId);
    QFETCH(QString, command);
    QFETCH(bool, empty);
    CustomKeyClick click;
    click.setConversationId(conversationId);
    click.setCommand(command);
    QCOMPARE(click.isEmpty(), empty);
    const CustomKeyClick copy(click);
    QCOMPARE(copy.conversationId(), conversationId);
    // The conversation id is left out of the JSON, which holds two fields. It lives in the object
    // alone and survives a copy but not a trip through JSON.
    QVERIFY(!click.toJson().contains("conversationId"));
    QCOMPARE(click.toJson().size(), 2);

    // Because the JSON carries no conversation id, it must be set beforehand. Reading keeps it and
    // succeeds only if it is not empty, so a valid "/go" alone still gives false.
    CustomKeyClick read;
    read.setConversationId(conversationId);
    QCOMPARE(read.fromJson(QJsonObject{{"command", "/go"}}), !conversationId.isEmpty());
    click.clear();
    QVERIFY(click.conversationId().isEmpty());
    QVERIFY(click.command().isEmpty());
}

// rowSizes holds the expected number of keys in each row, and its length is the expected number of
// rows.
void tst_BotRecords::keyboardFromJsonArray_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QList<int>>("rowSizes");
    QTest::newRow("empty array empties") << QJsonArray() << QList<int>();
    QTest::newRow("one empty row") << QJsonArray{QJsonArray()} << QList<int>{0};
    // An element that is not an array still takes up a row, an empty one, so the rows after it
    // keep their positions.
    QTest::newRow("number counts as empty row") << QJsonArray{5} << QList<int>{0};
    // Two keys go in and one comes out, since a key without a command is dropped from its row.
    QTest::newRow("key without command dropped")
            << QJsonArray{QJsonArray{QJsonObject{{"text", "x"}},
                                     QJsonObject{{"command", "/y"}, {"text", "y"}}}}
            << QList<int>{1};
    QTest::newRow("non-object key dropped") << QJsonArray{QJsonArray{"key"}} << QList<int>{0};
}

void tst_BotRecords::keyboardFromJsonArray()
{
    QFETCH(QJsonArray, rows);
    QFETCH(QList<int>, rowSizes);
    // Begins with two rows, so rows left over from before would show up in the count.
    CustomKeyboard keyboard = twoRowKeyboard();
    QVERIFY(keyboard.fromJsonArray(rows));
    QCOMPARE(keyboard.rowCount(), rowSizes.size());
    for (int i = 0; i < rowSizes.size(); ++i)
        QCOMPARE(keyboard.row(i).size(), rowSizes.at(i));
    // Indexes past the end and below zero give an empty row, so callers need no range check.
    QVERIFY(keyboard.row(rowSizes.size()).isEmpty());
    QVERIFY(keyboard.row(-1).isEmpty());
}

// Reads a keyboard into one that already has the same rows, by each of the three routes. Appending
// instead of replacing would give 4 rows, not 2.
void tst_BotRecords::keyboardReadAgainReplacesRows()
{
    const CustomKeyboard original = twoRowKeyboard();
    CustomKeyboard keyboard = original;
    QVERIFY(keyboard.fromJsonArray(original.toJsonArray()));
    QVERIFY(keyboard == original);
    QVERIFY(keyboard.fromBase64(base64(QJsonDocument(original.toJsonArray()))));
    QCOMPARE(keyboard.rowCount(), 2);
    QVERIFY(keyboard == original);

    BotData bot;
    bot.setId("b1");
    bot.setKeyboard(original);
    QVERIFY(bot.fromDBJson(bot.toDBJson()));
    QVERIFY(bot.keyboard() == original);
}

// The start keyboard is one row with one key whose text is empty, and it must come back from JSON
// still recognised as the start key.
void tst_BotRecords::startKeyboardRoundTrip()
{
    const QJsonArray rows = CustomKeyboard::startBotKeyboard().toJsonArray();
    const QJsonObject startKey{{"command", "_startBot_____________"}, {"text", ""}};
    QCOMPARE(rows, QJsonArray{QJsonArray{startKey}});
    CustomKeyboard keyboard;
    QVERIFY(keyboard.fromJsonArray(rows));
    QVERIFY(keyboard.hasStartBotKey());
    QVERIFY(keyboard == CustomKeyboard::startBotKeyboard());
    QVERIFY(keyboard != twoRowKeyboard());
}

// A blank key is one without a command. The rows set apart a keyboard made of blank keys, which
// turns into the start keyboard, from one with no keys at all, which offers nothing.
void tst_BotRecords::offeredKeys_data()
{
    const CustomKey blank;
    const CustomKey help = key("/help", "Help");
    const CustomKey more = key("/more", "More");
    const auto keyboardOf = [](const QList<CustomKeyboard::Row> &rows) {
        CustomKeyboard keyboard;
        keyboard.setRows(rows);
        return keyboard;
    };
    QTest::addColumn<CustomKeyboard>("stored");
    QTest::addColumn<CustomKeyboard>("offered");
    QTest::newRow("no rows: no keys") << CustomKeyboard() << CustomKeyboard();
    QTest::newRow("a stopped bot's blank key: the start key")
            << keyboardOf({{blank}}) << CustomKeyboard::startBotKeyboard();
    // A row without keys holds no blank key either, so it does not count as a stopped bot.
    QTest::newRow("an empty row: no keys") << keyboardOf({{}}) << CustomKeyboard();
    QTest::newRow("the start key stays") << CustomKeyboard::startBotKeyboard() << CustomKeyboard::startBotKeyboard();
    // The blank key after help goes, the row with just a blank key disappears entirely, and three
    // rows become two.
    QTest::newRow("keys stay, blank keys and their rows go")
            << keyboardOf({{help, blank}, {blank}, {more}}) << keyboardOf({{help}, {more}});
}

// What a chat offers of a bot's keyboard: never a key that would send nothing, and a bot
// stopped or not started yet offers its start key.
void tst_BotRecords::offeredKeys()
{
    QFETCH(CustomKeyboard, stored);
    QFETCH(CustomKeyboard, offered);
    // Compared as JSON arrays, which covers the row boundaries, the order and the contents of the
    // keys.
    QCOMPARE(stored.offeredKeys().toJsonArray(), offered.toJsonArray());
}

// A row count of 2 beside a failed read means the earlier keyboard is untouched.
void tst_BotRecords::keyboardFromBase64_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("rowCount");
    const QJsonArray oneRow{QJsonArray{QJsonObject{{"command", "/x"}, {"text", "X"}}}};
    QTest::newRow("array") << base64(QJsonDocument(oneRow)) << true << 1;
    // Characters outside the base64 alphabet, such as line breaks around the data, are skipped in
    // decoding.
    QTest::newRow("foreign characters skipped")
            << "\n" + base64(QJsonDocument(oneRow)) + "\n" << true << 1;
    // Valid JSON that is not an array counts as a successful read of no rows, so it empties the
    // keyboard, unlike the failures below.
    QTest::newRow("object empties") << base64(QJsonDocument(QJsonObject{{"a", 1}})) << true
                                    << 0;
    QTest::newRow("empty bytes") << QByteArray() << false << 2;
    // None of these characters belongs to base64, so decoding yields zero bytes and the result is
    // treated like empty input.
    QTest::newRow("decodes to nothing") << QByteArray("!!!") << false << 2;
    QTest::newRow("not JSON") << QByteArray("not json").toBase64() << false << 2;
    QTest::newRow("truncated JSON") << QByteArray("[[{\"command\":").toBase64() << false << 2;
}

void tst_BotRecords::keyboardFromBase64()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, read);
    QFETCH(int, rowCount);
    CustomKeyboard keyboard = twoRowKeyboard();
    QCOMPARE(keyboard.fromBase64(data), read);
    QCOMPARE(keyboard.rowCount(), rowCount);
    if (!read)
        QVERIFY(keyboard == twoRowKeyboard());
}

// The id is whatever stands before the first "@": "a@b@c" gives "a", and "@host" gives an empty
// id, which makes the read fail.
void tst_BotRecords::botId_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chat address") << QJsonValue("weather@bot.example") << "weather";
    QTest::newRow("bare id") << QJsonValue("weather") << "weather";
    QTest::newRow("two at signs") << QJsonValue("a@b@c") << "a";
    QTest::newRow("starts with at") << QJsonValue("@host") << "";
    QTest::newRow("number") << QJsonValue(5) << "";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
}

void tst_BotRecords::botId()
{
    QFETCH(QJsonValue, id);
    QFETCH(QString, expected);
    const QJsonObject json = withValue(fullBotJson(), "ID", id);
    BotData bot;
    // Shows that a failed read does not keep the earlier id: "old" is replaced by an empty one.
    bot.setId("old");
    QCOMPARE(bot.fromJson(json), !expected.isEmpty());
    QCOMPARE(bot.id(), expected);
}

// The value is kept as text, and "1" and "2" both mean official. A missing field is stored as "0",
// but one of the wrong type, the number 1, as an empty string.
void tst_BotRecords::botOfficial_data()
{
    QTest::addColumn<QJsonValue>("official");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isOfficial");
    QTest::newRow("1") << QJsonValue("1") << "1" << true;
    QTest::newRow("2") << QJsonValue("2") << "2" << true;
    QTest::newRow("0") << QJsonValue("0") << "0" << false;
    QTest::newRow("3") << QJsonValue("3") << "3" << false;
    QTest::newRow("number 1") << QJsonValue(1) << "" << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "0" << false;
}

void tst_BotRecords::botOfficial()
{
    QFETCH(QJsonValue, official);
    QFETCH(QString, stored);
    QFETCH(bool, isOfficial);
    const QJsonObject json = withValue(fullBotJson(), "Official", official);
    BotData bot;
    QVERIFY(bot.fromJson(json));
    QCOMPARE(bot.official(), stored);
    QCOMPARE(bot.isOfficial(), isOfficial);
}

void tst_BotRecords::botWireAndStoredForms()
{
    BotData bot;
    QVERIFY(bot.fromJson(fullBotJson()));
    // The URL comes back exactly as it was read, here and in the wire form below.
    QCOMPARE(bot.avatarURL(), QString(servedUrl("/a.jpg")));
    QCOMPARE(bot.handle(), QString("@weather"));
    const QJsonObject wire = bot.toJson();
    // The keyboard is not part of the wire form, so the count stays at the eight fields that were
    // read. The id is written without its host part and does not regain it.
    QCOMPARE(wire.size(), 8);
    QCOMPARE(wire.value("ID"), QJsonValue("weather"));
    QCOMPARE(wire.value("AvatarURL"), QJsonValue(servedUrl("/a.jpg")));

    bot.setKeyboard(twoRowKeyboard());
    const QJsonObject stored = bot.toDBJson();
    QCOMPARE(stored.value("KEYBOARD_DATA").toArray(), twoRowKeyboard().toJsonArray());
    BotData read;
    QVERIFY(read.fromDBJson(stored));
    // Comparing the whole stored object checks every stored field in one go, the keyboard
    // included.
    QCOMPARE(read.toDBJson(), stored);
    QVERIFY(read.keyboard() == twoRowKeyboard());

    BotData copy(read);
    QCOMPARE(copy.toDBJson(), stored);
    // A bot without a keyboard writes an empty array, not an absent field.
    QCOMPARE(BotData().toDBJson().value("KEYBOARD_DATA"), QJsonValue(QJsonArray()));
}

void tst_BotRecords::botStoredFormWithoutIdOrKeyboard()
{
    BotData bot;
    bot.setId("b1");
    bot.setKeyboard(twoRowKeyboard());
    QJsonObject stored = bot.toDBJson();
    stored.remove("ID");
    // Without an id the read fails and the keyboard is left as it was, still with its two rows.
    QVERIFY(!bot.fromDBJson(stored));
    QCOMPARE(bot.keyboard().rowCount(), 2);

    QJsonObject withoutKeyboard = fullBotJson();
    // An absent keyboard field is different from a failed read: it succeeds and empties the
    // keyboard. With no start key left, the bot counts as started.
    QVERIFY(bot.fromDBJson(withoutKeyboard));
    QVERIFY(bot.keyboard().isEmpty());
    QVERIFY(bot.isStarted());

    BotData linkless;
    // The handle is "@" followed by the link, so without a link the sign is left alone. Check the
    // link, not the handle, for emptiness.
    QCOMPARE(linkless.handle(), QString("@"));
}

// A cleared bot is not the same as a new one: description, link and official value survive, so "2"
// remains where a new bot has an empty string. Code that reuses an object for another bot has to
// overwrite those three.
void tst_BotRecords::botClearKeepsThreeFields()
{
    BotData bot;
    bot.fromJson(fullBotJson());
    bot.setKeyboard(CustomKeyboard::startBotKeyboard());
    // The start keyboard makes the bot not started, which also gives clear() a keyboard to remove.
    QVERIFY(!bot.isStarted());
    bot.clear();
    QVERIFY(bot.isEmpty());
    QVERIFY(bot.name().isEmpty());
    QVERIFY(bot.startText().isEmpty());
    QVERIFY(bot.avatarURL().isEmpty());
    QVERIFY(bot.keyboard().isEmpty());
    QCOMPARE(bot.description(), QString("forecasts"));
    QCOMPARE(bot.link(), QString("weather"));
    QCOMPARE(bot.official(), QString("2"));
    QVERIFY(BotData().official().isEmpty());
}

// Needs no display, as the records are plain data.
QTEST_GUILESS_MAIN(tst_BotRecords)
#include "tst_botrecords.moc"
