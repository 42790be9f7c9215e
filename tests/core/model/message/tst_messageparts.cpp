#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"

#include <QtTest>

namespace {

QJsonObject option(const QJsonValue &id, const QJsonValue &text, const QJsonValue &display = false)
{
    return QJsonObject{{"OptionID", id}, {"Text", text}, {"DisplayCommentBox", display}};
}

QJsonObject pollJson()
{
    return QJsonObject{{"PollID", "p1"},
                       {"Question", "Which?"},
                       {"Enable", 1},
                       {"Type", "checkbox"},
                       {"HaveCommentBox", 0},
                       {"CommentBoxCharsLimit", 40},
                       {"Options", QJsonArray{option("1", "red"), option("2", "blue", true)}}};
}

QJsonObject with(QJsonObject json, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

} // namespace

class tst_MessageParts : public QObject
{
    Q_OBJECT

private slots:
    void pollReadsAndWritesBack();
    void pollFieldForms_data();
    void pollFieldForms();
    void pollMissingKeyChangesOnlyTypeAndPayment_data();
    void pollMissingKeyChangesOnlyTypeAndPayment();
    void pollOptionsOrderAndCollisions();
    void pollRereadReplacesAnswers();
    void pollFromTypeWordAndAnswers();
    void pollOptionDefaults();

    void stickerRead_data();
    void stickerRead();
    void stickerEqualityIgnoresSender();

    void forwardInfoGroupTypeWords_data();
    void forwardInfoGroupTypeWords();
    void forwardInfoEmptinessAndEquality();
    void forwardInfoWritesFiveKeys();

    void messagePairReplyRules_data();
    void messagePairReplyRules();

    void metaTypesAreRegisteredByName();
};

void tst_MessageParts::pollReadsAndWritesBack()
{
    const PollData poll(pollJson());
    QCOMPARE(poll.pollId(), QStringLiteral("p1"));
    QCOMPARE(poll.question(), QStringLiteral("Which?"));
    QCOMPARE(poll.type(), int(PollType::Checkbox));
    QVERIFY(poll.enable());
    QVERIFY(!poll.haveCommentBox());
    QCOMPARE(poll.commentBoxCharsLimit(), 40);
    QCOMPARE(poll.options().keys(), (QStringList{"1", "2"}));
    QVERIFY(poll.options().value("2").displayCommentBox());
    QVERIFY(!poll.havePayment());

    const QJsonObject written = poll.toJson();
    QCOMPARE(written.keys(), (QStringList{"CommentBoxCharsLimit", "Enable", "HaveCommentBox",
                                          "HavePayment", "Options", "PollID", "Question", "Type"}));
    QCOMPARE(written.value("HavePayment"), QJsonValue(false));
    QCOMPARE(written.value("Enable"), QJsonValue(1));
    QCOMPARE(written.value("Options").toArray().at(1).toObject(), option("2", "blue", true));
    QCOMPARE(PollData(written).toJson(), written);

    PollData local = poll;
    local.setChannelId(QStringLiteral("ch"));
    local.setViewResultStatus(true);
    QCOMPARE(local.toJson(), written);

    PollData unnamed = poll;
    unnamed.setPollId(QString());
    QVERIFY(!unnamed.toJson().contains("PollID"));
    QVERIFY(PollData(unnamed.toJson()).isNone());
}

void tst_MessageParts::pollFieldForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("enable true is not a number") << "Enable" << QJsonValue(true) << "enable" << QVariant(false);
    QTest::newRow("enable 2") << "Enable" << QJsonValue(2) << "enable" << QVariant(true);
    QTest::newRow("enable 0") << "Enable" << QJsonValue(0) << "enable" << QVariant(false);
    QTest::newRow("limit fraction") << "CommentBoxCharsLimit" << QJsonValue(10.5) << "limit" << QVariant(0);
    QTest::newRow("limit text") << "CommentBoxCharsLimit" << QJsonValue("10") << "limit" << QVariant(0);
    QTest::newRow("payment text") << "HavePayment" << QJsonValue("true") << "payment" << QVariant(false);
    QTest::newRow("payment true") << "HavePayment" << QJsonValue(true) << "payment" << QVariant(true);
    QTest::newRow("type capitalised") << "Type" << QJsonValue("Radio") << "type" << QVariant(0);
    QTest::newRow("type commentbox") << "Type" << QJsonValue("commentbox") << "type" << QVariant(3);
    QTest::newRow("question number") << "Question" << QJsonValue(7) << "question" << QVariant("7");
    QTest::newRow("question flag") << "Question" << QJsonValue(false) << "question" << QVariant("false");
    QTest::newRow("question object") << "Question" << QJsonValue(QJsonObject()) << "question" << QVariant("");
    QTest::newRow("question cut at NUL") << "Question" << QJsonValue(QString("ab") + QChar(0) + "cd")
                                         << "question" << QVariant("ab");
}

void tst_MessageParts::pollFieldForms()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    const PollData poll(with(pollJson(), key, value));
    const QHash<QString, QVariant> fields{{"enable", poll.enable()},
                                          {"limit", poll.commentBoxCharsLimit()},
                                          {"payment", poll.havePayment()},
                                          {"type", poll.type()},
                                          {"question", poll.question()}};
    QCOMPARE(fields.value(field), expected);
    if (field == "type" && expected.toInt() == 0)
        QCOMPARE(poll.toJson().value("Type").toString(), QStringLiteral("None"));
}

void tst_MessageParts::pollMissingKeyChangesOnlyTypeAndPayment_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString &key : PollData::requiredKeys())
        QTest::newRow(qPrintable(key)) << key;
}

void tst_MessageParts::pollMissingKeyChangesOnlyTypeAndPayment()
{
    QFETCH(QString, missing);
    PollData poll(pollJson());
    poll.setHavePayment(true);
    poll.fromJson(with(pollJson(), missing, QJsonValue::Undefined));
    QCOMPARE(poll.type(), 0);
    QVERIFY(!poll.havePayment());
    QCOMPARE(poll.pollId(), QStringLiteral("p1"));
    QCOMPARE(poll.options().size(), 2);
    QCOMPARE(poll.commentBoxCharsLimit(), 40);
}

void tst_MessageParts::pollOptionsOrderAndCollisions()
{
    QJsonArray twelve;
    for (int id = 1; id <= 12; ++id)
        twelve.append(option(QString::number(id), QStringLiteral("a%1").arg(id)));
    QStringList ids;
    for (const QJsonValue &written : PollData(with(pollJson(), "Options", twelve)).toJson().value("Options").toArray())
        ids << written.toObject().value("OptionID").toString();
    QCOMPARE(ids, (QStringList{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));

    const PollData repeated(with(pollJson(), "Options",
                                 QJsonArray{option("1", "first"), option("1", "second")}));
    QCOMPARE(repeated.options().size(), 1);
    QCOMPARE(repeated.options().value("1").text(), QStringLiteral("second"));

    const PollData numeric(with(pollJson(), "Options", QJsonArray{option(1, "a"), option(2, "b")}));
    QCOMPARE(numeric.options().keys(), QStringList{QString()});
    QCOMPARE(numeric.options().value(QString()).text(), QStringLiteral("b"));
}

void tst_MessageParts::pollRereadReplacesAnswers()
{
    PollData poll(pollJson());
    poll.fromJson(with(pollJson(), "Options", QJsonArray{option("9", "only")}));
    QCOMPARE(poll.options().keys(), QStringList{"9"});
}

void tst_MessageParts::pollFromTypeWordAndAnswers()
{
    const PollData poll(QStringLiteral("radio"), QStringLiteral("Q"), {"yes", "no"});
    QCOMPARE(poll.type(), int(PollType::Radio));
    QCOMPARE(poll.commentBoxCharsLimit(), 10);
    QVERIFY(poll.enable());
    QCOMPARE(poll.options().keys(), (QStringList{"1", "2"}));
    QCOMPARE(poll.options().value("2").text(), QStringLiteral("no"));

    const PollData none(QStringLiteral("Radio"), QStringLiteral("Q"), {"yes"});
    QVERIFY(none.isNone());
    QVERIFY(none.question().isEmpty());
    QVERIFY(none.options().isEmpty());
    QCOMPARE(PollData::typeWords(), (QStringList{"radio", "checkbox", "commentbox"}));
    QCOMPARE(PollData::typeToString(7), QStringLiteral("None"));
}

void tst_MessageParts::pollOptionDefaults()
{
    PollOption empty;
    QCOMPARE(empty.optionId(), QStringLiteral("-1"));
    QVERIFY(empty.isEmpty());
    PollOption fromBroken(QJsonObject{{"OptionID", "3"}, {"Text", "t"}});
    QVERIFY(fromBroken.optionId().isEmpty());
    QVERIFY(!fromBroken.isEmpty());
    PollOption read(option("3", "t", "yes"));
    QVERIFY(!read.displayCommentBox());
    read.setText(QStringLiteral("kept"));
    read.clear();
    QVERIFY(read.isEmpty());
    QCOMPARE(read.text(), QStringLiteral("kept"));
}

void tst_MessageParts::stickerRead_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("empty");
    const QJsonObject full{{"STICKER_ID", "12"}, {"STICKER_PACKAGE_ID", "3"}, {"STICKER_VERSION", "1"}};
    QTest::newRow("all three") << full << true << false;
    QTest::newRow("empty version") << with(full, "STICKER_VERSION", "") << true << true;
    QTest::newRow("numeric id") << with(full, "STICKER_ID", 12) << true << true;
    QTest::newRow("no version") << with(full, "STICKER_VERSION", QJsonValue::Undefined) << false << true;
}

void tst_MessageParts::stickerRead()
{
    QFETCH(QJsonObject, body);
    QFETCH(bool, ok);
    QFETCH(bool, empty);
    MessageStickerInfo sticker;
    sticker.setStickerId(QStringLiteral("old"));
    sticker.setStickerPackageId(QStringLiteral("old"));
    sticker.setStickerVersion(QStringLiteral("old"));
    sticker.setFromUsername(QStringLiteral("sender"));
    QCOMPARE(sticker.fromJson(body), ok);
    QCOMPARE(sticker.isEmpty(), empty);
    QCOMPARE(sticker.fromUsername(), QStringLiteral("sender"));
    if (empty) {
        QVERIFY(sticker.toJson().isEmpty());
    } else {
        QCOMPARE(sticker.toJson(), body);
    }
    if (!ok)
        QVERIFY(sticker.stickerId().isEmpty() && sticker.stickerPackageId().isEmpty());
}

void tst_MessageParts::stickerEqualityIgnoresSender()
{
    MessageStickerInfo a(QJsonObject{{"STICKER_ID", "1"}, {"STICKER_PACKAGE_ID", "2"}, {"STICKER_VERSION", "3"}});
    MessageStickerInfo b = a;
    a.setFromUsername(QStringLiteral("x"));
    b.setFromUsername(QStringLiteral("y"));
    QVERIFY(a == b);
    b.setStickerVersion(QStringLiteral("4"));
    QVERIFY(a != b);
    a.clear();
    QCOMPARE(a.fromUsername(), QStringLiteral("x"));
    QVERIFY(a.isEmpty());
}

void tst_MessageParts::forwardInfoGroupTypeWords_data()
{
    QTest::addColumn<QJsonValue>("word");
    QTest::addColumn<int>("type");
    QTest::newRow("USER") << QJsonValue("USER") << 1;
    QTest::newRow("GROUP") << QJsonValue("GROUP") << 2;
    QTest::newRow("CHANNEL") << QJsonValue("CHANNEL") << 3;
    QTest::newRow("BOT") << QJsonValue("BOT") << 4;
    QTest::newRow("lower case") << QJsonValue("channel") << 0;
    QTest::newRow("capitalised") << QJsonValue("Channel") << 0;
    QTest::newRow("number") << QJsonValue(3) << 0;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
}

void tst_MessageParts::forwardInfoGroupTypeWords()
{
    QFETCH(QJsonValue, word);
    QFETCH(int, type);
    MessageForwardInfo info;
    const QJsonObject body = with(QJsonObject{{"FORWARD_USER_ID", "origin"}, {"FORWARD_MESSAGE_ID", "m0"}},
                                  "FORWARD_GROUP_TYPE", word);
    QVERIFY(info.fromJson(body));
    QCOMPARE(info.forwardGroupType(), type);
    QCOMPARE(info.forwardUserId(), QStringLiteral("origin"));
    QCOMPARE(info.forwardMessageId(), QStringLiteral("m0"));
    QVERIFY(info.isEmpty()); // chat and message id come from the envelope
}

void tst_MessageParts::forwardInfoEmptinessAndEquality()
{
    MessageForwardInfo info;
    info.setChatId(QStringLiteral("chat"));
    info.setMessageId(QStringLiteral("m1"));
    info.setForwardUserId(QStringLiteral("u"));
    info.setForwardMessageId(QStringLiteral("m0"));
    info.setForwardGroupType(3);
    QVERIFY(info.isValid());
    MessageForwardInfo other = info;
    QVERIFY(other == info);
    other.setChatId(QStringLiteral("CHAT"));
    QVERIFY(other != info);
    other = info;
    other.setForwardGroupType(0);
    QVERIFY(other.isEmpty());
    info.clear();
    QVERIFY(info.isEmpty());
    QVERIFY(info.chatId().isEmpty());
    QCOMPARE(info.forwardGroupType(), 0);
}

void tst_MessageParts::forwardInfoWritesFiveKeys()
{
    MessageForwardInfo info;
    info.setForwardGroupType(7);
    const QJsonObject json = info.toJson();
    QCOMPARE(json.keys(), (QStringList{"FORWARD_GROUP_TYPE", "FORWARD_MESSAGE_ID", "FORWARD_USER_ID",
                                       "MESSAGE_ID", "_chatId"}));
    QCOMPARE(json.value("FORWARD_GROUP_TYPE").toString(), QString());
    info.setForwardGroupType(4);
    info.setChatId(QStringLiteral("c"));
    QCOMPARE(info.toJson().value("FORWARD_GROUP_TYPE").toString(), QStringLiteral("BOT"));
    QCOMPARE(info.toJson().value("_chatId").toString(), QStringLiteral("c"));
}

void tst_MessageParts::messagePairReplyRules_data()
{
    QTest::addColumn<QString>("replyOn");
    QTest::addColumn<bool>("repliedFound");
    QTest::addColumn<bool>("hasReplied");
    QTest::newRow("reply with quote") << "r1" << true << true;
    QTest::newRow("reply, quote not found") << "r1" << false << false;
    QTest::newRow("not a reply, quote present") << QString() << true << false;
}

void tst_MessageParts::messagePairReplyRules()
{
    QFETCH(QString, replyOn);
    QFETCH(bool, repliedFound);
    QFETCH(bool, hasReplied);
    Message message(2, QStringLiteral("alice"), QStringLiteral("grp"), QStringLiteral("hi"));
    message.setReplyOnMessageId(replyOn);
    MessagePair pair;
    QVERIFY(!pair.isMessageValid());
    pair.setMessage(message);
    if (repliedFound)
        pair.setRepliedMessage(Message(2, QStringLiteral("bob"), QStringLiteral("grp"), QStringLiteral("q")));
    QCOMPARE(pair.hasRepliedMessage(), hasReplied);
    QCOMPARE(pair.isReply(), !replyOn.isEmpty());
    QCOMPARE(pair.from(), QStringLiteral("grp"));
    QCOMPARE(pair.userId(), QStringLiteral("alice"));
    QCOMPARE(pair.majorType(), 2);
    QCOMPARE(pair.sendTimeInGmt(), message.sendTimeInGmt());
    QCOMPARE(pair.repliedMessageRef().isValid(), repliedFound);

    const MessagePair carried = QVariant::fromValue(pair).value<MessagePair>();
    QCOMPARE(carried.hasRepliedMessage(), hasReplied);
}

void tst_MessageParts::metaTypesAreRegisteredByName()
{
    registerMessageMetaTypes();
    for (const char *name : {"Message", "MessagePair", "MessageForwardInfo", "MessageStickerInfo",
                             "PollData", "LikePair", "LVRequest", "LVReply"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
}

QTEST_GUILESS_MAIN(tst_MessageParts)
#include "tst_messageparts.moc"
