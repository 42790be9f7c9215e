/*
 * Checks the quote block of a reply and the "Forwarded from" header of a forwarded message as
 * single widgets, without a chat or a server. Each test builds its message or forward details in
 * memory, hands them to a fresh widget, then reads back its texts and style states or clicks it.
 * What a click leads to is caught by a signal spy for the quote and by a command recorder for the
 * header. The tests share no widget, only the language set once at the start.
 */
#include "bubbles/ForwardedFromWidget.h"
#include "bubbles/ReplyMessageOutLine.h"
#include "kit/DoubleStateElidedTextbrowser.h"
#include "kit/DoubleStateLabel.h"
#include "kit/DoubleStateTextBrowser.h"
#include "kit/FlatButtonWithEmoji.h"
#include "kit/LanguageManager.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"

#include <QFrame>
#include <QSignalSpy>
#include <QtTest>

namespace {

Message quotedText(const QString &id, const QString &body)
{
    Message message;
    message.setMajorType(MessageMajorType::GroupChat);
    message.setMinorType(MessageMinorType::Text);
    message.setMessageId(id);
    message.setMessageBody(body);
    return message;
}

// Carries the kind and the ids alone, with no name or details of the origin; a test that needs a
// name adds a channel's or a bot's details itself.
ForwardInfo origin(int groupType, const QString &userId)
{
    MessageForwardInfo info;
    info.setForwardGroupType(groupType);
    info.setForwardUserId(userId);
    info.setForwardMessageId(QStringLiteral("fm1"));
    ForwardInfo detail;
    detail.setForwardInfo(info);
    return detail;
}

} // namespace

class tst_QuoteBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quoteClickReportsQuotedId();
    void quoteLooks_data();
    void quoteLooks();
    void peerTextStaysPlain();
    void forwardOriginClick_data();
    void forwardOriginClick();
    void botWithoutKeyboardGetsOneEmptyRow();
};

void tst_QuoteBlocks::initTestCase()
{
    // peerTextStaysPlain compares the label with the English "Forwarded from", so the language is
    // fixed before a test builds its widget.
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
}

// Only a left click asks the chat to jump, with the quoted id whether or not the chat holds
// that message.
void tst_QuoteBlocks::quoteClickReportsQuotedId()
{
    ReplyMessageOutLine quote;
    quote.resize(200, 50);
    quote.show();
    quote.setMessage(quotedText(QStringLiteral("m42"), QStringLiteral("hello")));
    QSignalSpy clicked(&quote, &ReplyMessageOutLine::clicked);
    // The right click goes first, while the spy is still empty: the single report counted further
    // down can then come from the left click alone.
    QTest::mouseClick(&quote, Qt::RightButton);
    QVERIFY(clicked.isEmpty());
    QTest::mouseClick(&quote, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("m42"));
}

void tst_QuoteBlocks::quoteLooks_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("barName");
    QTest::newRow("own bubble") << true << QStringLiteral("ReplyMessageOutLineThickLineMe");
    QTest::newRow("received bubble") << false << QStringLiteral("ReplyMessageOutLineThickLineOther");
}

// The style sheet tells own and received quotes apart by the bar's name and both texts' state.
void tst_QuoteBlocks::quoteLooks()
{
    QFETCH(bool, own);
    QFETCH(QString, barName);
    ReplyMessageOutLine quote;
    if (own)
        quote.setOwnStyle();
    else
        quote.setOtherStyle();
    QCOMPARE(quote.bar()->objectName(), barName);
    QCOMPARE(quote.senderLine()->isStateTrue(), own);
    QCOMPARE(quote.summaryLine()->isStateTrue(), own);
}

// Names and summaries come from peers: what they typed is shown, never read as markup.
void tst_QuoteBlocks::peerTextStaysPlain()
{
    ReplyMessageOutLine quote;
    quote.setSenderName(QStringLiteral("<b>Sara</b>"));
    quote.setMessage(quotedText(QStringLiteral("m1"), QStringLiteral("<img src=x>  hi")));
    QCOMPARE(quote.senderName(), QStringLiteral("<b>Sara</b>"));
    // The summary is not the body letter for letter: it starts with a space, and the two spaces
    // before "hi" become one. The tag itself must come through whole.
    QCOMPARE(quote.summary(), QStringLiteral(" <img src=x> hi"));

    ForwardInfo detail = origin(ConversationType::Channel, QStringLiteral("ch1"));
    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("ch1"));
    channel.setName(QStringLiteral("<i>News</i>"));
    detail.setChannelDetail(channel);
    // False asks for the look of a received message, hence the bar name ending in "Other" and the
    // label's false state below.
    ForwardedFromWidget header(false);
    header.setForwardInfo(detail);
    QCOMPARE(header.originName(), QStringLiteral("<i>News</i>"));
    QCOMPARE(header.label()->text(), QStringLiteral("Forwarded from"));
    QCOMPARE(header.bar()->objectName(), QStringLiteral("ForwardThickLineOther"));
    QVERIFY(!header.label()->isStateTrue());
}

void tst_QuoteBlocks::forwardOriginClick_data()
{
    QTest::addColumn<int>("groupType");
    QTest::addColumn<int>("command");
    QTest::newRow("channel opens its preview") << int(ConversationType::Channel) << int(CMD_ChannelPreview);
    QTest::newRow("user opens the chat") << int(ConversationType::User) << int(CMD_OpenUserChat);
    // -1 stands for no command; the column is an int so that it fits beside the command values.
    QTest::newRow("group does nothing") << int(ConversationType::Group) << -1;
    QTest::newRow("unknown does nothing") << int(ConversationType::None) << -1;
}

// A click on the origin's name opens it by kind, with the id the forward carries.
void tst_QuoteBlocks::forwardOriginClick()
{
    QFETCH(int, groupType);
    QFETCH(int, command);
    ForwardedFromWidget header(true);
    header.setForwardInfo(origin(groupType, QStringLiteral("origin1")));
    // Attached after the forward is set, so that the counts below are about the click.
    CommandRecorder commands(&header);
    // Emitting the button's own signal also covers its connection to the header; the bot test
    // below calls the handler directly.
    emit header.nameButton()->onClick();
    if (command < 0) {
        QCOMPARE(commands.size(), 0);
        // origin() gave no name, so the header has none to show either.
        QCOMPARE(header.originName(), QString());
        // With nothing recorded, reading entry 0 below would run past the end of the list.
        return;
    }
    QCOMPARE(commands.size(), 1);
    QCOMPARE(int(commands.entries().at(0).command), command);
    QCOMPARE(commands.entries().at(0).payload.toString(), QStringLiteral("origin1"));
}

// The bot page needs at least one keyboard row: a bot that has none gets one empty row.
void tst_QuoteBlocks::botWithoutKeyboardGetsOneEmptyRow()
{
    ForwardInfo detail = origin(ConversationType::Bot, QStringLiteral("bot1"));
    // The keyboard is left unset on purpose: this is the case under test.
    BotData bot;
    bot.setId(QStringLiteral("bot1"));
    bot.setName(QStringLiteral("Helper"));
    detail.setBotDetail(bot);
    ForwardedFromWidget header(false);
    header.setForwardInfo(detail);
    QCOMPARE(header.originName(), QStringLiteral("Helper"));
    CommandRecorder commands(&header);
    header.nameButtonClicked();
    QCOMPARE(commands.count(CMD_ViewBot), 1);
    // For a bot the payload is the whole BotData, not just the id that channels and users send.
    const BotData sent = commands.last<BotData>(CMD_ViewBot);
    QCOMPARE(sent.name(), QStringLiteral("Helper"));
    // One row that holds no buttons, as opposed to no rows at all.
    QCOMPARE(sent.keyboard().rowCount(), 1);
    QVERIFY(sent.keyboard().row(0).isEmpty());
}

QTEST_MAIN(tst_QuoteBlocks)
#include "tst_quoteblocks.moc"
