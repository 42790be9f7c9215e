/*
 * Tests the follower's channel page and the bot page from outside: a test fills a page with a
 * made-up record, acts on it where needed, then reads its widgets or the commands a
 * CommandRecorder caught. A window and both pages are built anew around each test, while the
 * warning and the popup manager are shared instances that cleanup() drops. The warning carries an
 * applicator text saying who asked, and the leave tests turn on it. The layout tests set the
 * language first, make their page again and measure the ink in its picture.
 */
#include "ProfileInk.h"
#include "support/CommandRecorder.h"

#include "kit/DialogManager.h"
#include "kit/FlatTextArea.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "profiles/BotProfile.h"
#include "profiles/ChannelProfileNormal.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("ch_news");

// The name and link are fixed, so tests can expect "@news" whatever the record. The mute state is
// left at its default, which the notifications test relies on for a box that starts ticked.
ChannelInfo makeChannel(const QString &id, MemberRole::Type role, quint32 members, const QString &description)
{
    ChannelInfo channel;
    channel.setChannelID(id);
    channel.setName(QStringLiteral("News"));
    channel.setLink(QStringLiteral("news"));
    channel.setMyRole(role);
    channel.setMembersCount(members);
    channel.setDescription(description);
    return channel;
}

// The start keyboard is what marks a bot as waiting; without it the bot keeps its default keyboard
// and counts as running.
BotData makeBot(const QString &id, bool waitingForStart)
{
    BotData bot;
    bot.setId(id);
    bot.setName(QStringLiteral("Helper"));
    bot.setLink(QStringLiteral("helper_bot"));
    bot.setDescription(QStringLiteral("Answers questions"));
    if (waitingForStart)
        bot.setKeyboard(CustomKeyboard::startBotKeyboard());
    return bot;
}

QString areaText(const FlatTextArea *area)
{
    return area->getText(0, -1);
}

// initLanguage() takes no word, so the setting has to be written before it runs.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// A page made in the language, reading its way, shown, and its picture; the tests read
// their texts in English again afterwards.
QImage shownIn(const QString &language, QWidget *page)
{
    page->setLayoutDirection(language == LanguageManager::kEnglishWord ? Qt::LeftToRight : Qt::RightToLeft);
    page->show();
    // Grabbing waits until the window is exposed, so that the layout has settled. A null image
    // tells the caller that the window did not appear in time.
    if (!QTest::qWaitForWindowExposed(page))
        return QImage();
    const QImage shot = page->grab().toImage();
    // Switching back comes after the grab, so the picture still shows the texts of the language
    // under test.
    useLanguage(LanguageManager::kEnglishWord);
    return shot;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row, so no row sees a page that another row has changed.
class tst_ChannelBotProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Follower page.
    void followerRowsFollowRecord_data();
    void followerRowsFollowRecord();
    void followerTextsArePlain();
    void leaveAsksAndActsOnOwnAnswer_data();
    void leaveAsksAndActsOnOwnAnswer();
    void closingTakesQuestionAlong_data();
    void closingTakesQuestionAlong();
    void notificationsSendAndFollowOwnAnswers();
    void refillAppliesSameChannelAgain();
    void descriptionAndLinkStandWhereTheyAreRead_data();
    void descriptionAndLinkStandWhereTheyAreRead();

    // Bot page.
    void stopFollowsStartKey_data();
    void stopFollowsStartKey();
    void stopSendsBotIdOnce();
    void updatesOnlyForShownBot();
    void stoppedBotKeepsItsNameInPlace();
    void botRowsStandInsideThePage_data();
    void botRowsStandInsideThePage();

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ChannelProfileNormal> m_channelPage;
    std::unique_ptr<BotProfile> m_botPage;
};

void tst_ChannelBotProfiles::initTestCase()
{
    // Registered by name so that signal arguments of these types can be queued or stored in a
    // QVariant.
    qRegisterMetaType<Command>("Command");
    qRegisterMetaType<PopUpWarning::response>();
    // The expected texts, such as "12 members", are the English ones, so the language is set
    // before any page is made.
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
}

void tst_ChannelBotProfiles::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 800);
    m_window->show();
    // The manager gets the window before a test shows a page through it.
    PopupManager::setMainWindow(m_window.get());
    m_channelPage = std::make_unique<ChannelProfileNormal>();
    m_botPage = std::make_unique<BotProfile>();
}

void tst_ChannelBotProfiles::cleanup()
{
    // The pages go first: a page that had come under the window as a child would otherwise be
    // deleted by the window and again by its unique_ptr. The manager was given the bare window
    // pointer, so it goes before the window too.
    m_channelPage.reset();
    m_botPage.reset();
    PopUpWarning::deleteInstance();
    PopupManager::deleteInstance();
    m_window.reset();
}

// Leave and notifications only for somebody who follows; the member count only when known;
// the description rows only when there is one.
void tst_ChannelBotProfiles::followerRowsFollowRecord_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<QString>("membersText");
    // An empty membersText stands for a hidden label, not for a label with empty text.
    QTest::newRow("member, 12, described") << int(MemberRole::Member) << 12 << "Daily news" << true
                                           << "12 members";
    QTest::newRow("member, 1: singular") << int(MemberRole::Member) << 1 << "" << true << "1 member";
    // A visitor counts as a follower here; of the roles tried, None alone hides the leave button
    // and the notifications box.
    QTest::newRow("visitor, no count") << int(MemberRole::Visitor) << 0 << "" << true << "";
    // The count and the description are set although nobody follows, which shows that those rows
    // do not depend on the role.
    QTest::newRow("previewing only") << int(MemberRole::None) << 5 << "x" << false << "5 members";
}

void tst_ChannelBotProfiles::followerRowsFollowRecord()
{
    QFETCH(int, role);
    QFETCH(int, members);
    QFETCH(QString, description);
    QFETCH(bool, follows);
    QFETCH(QString, membersText);
    ChannelProfileNormal *page = m_channelPage.get();
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Type(role), quint32(members), description));
    // The page itself is not shown in this test, so isVisible() would be false for each of its
    // parts. isVisibleTo(page) tells whether a part would appear once the page does.
    QCOMPARE(page->leaveButton()->isVisibleTo(page), follows);
    QCOMPARE(page->notificationsBox()->isVisibleTo(page), follows);
    QCOMPARE(page->membersLabel()->isVisibleTo(page), !membersText.isEmpty());
    if (!membersText.isEmpty())
        QCOMPARE(page->membersLabel()->text(), membersText);
    QCOMPARE(page->descriptionArea()->isVisibleTo(page), !description.isEmpty());
    QCOMPARE(page->descriptionCaption()->isVisibleTo(page), !description.isEmpty());
    QCOMPARE(page->linkLabel()->text(), QStringLiteral("@news"));
    QCOMPARE(page->channelID(), kChannel);
}

// Names, descriptions and links are the owner's text: markup in them shows as typed.
void tst_ChannelBotProfiles::followerTextsArePlain()
{
    ChannelInfo channel = makeChannel(kChannel, MemberRole::Member, 1, QStringLiteral("<b>bold</b> & <a href=x>y</a>"));
    channel.setName(QStringLiteral("<i>News</i>"));
    channel.setLink(QStringLiteral("<u>n</u>"));
    m_channelPage->setChannelInfo(channel);
    QCOMPARE(areaText(m_channelPage->nameArea()), QStringLiteral("<i>News</i>"));
    QCOMPARE(areaText(m_channelPage->descriptionArea()), QStringLiteral("<b>bold</b> & <a href=x>y</a>"));
    // QLabel guesses rich text by default, and text() returns the source either way. Comparing the
    // text alone would pass even if the markup were rendered, so the format is checked as well.
    QCOMPARE(m_channelPage->linkLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_channelPage->linkLabel()->text(), QStringLiteral("@<u>n</u>"));

    BotData bot = makeBot(QStringLiteral("b1"), false);
    bot.setName(QStringLiteral("<b>Bot</b>"));
    bot.setDescription(QStringLiteral("<img src=x>"));
    m_botPage->setBotData(bot);
    for (QLabel *label : {m_botPage->nameLabel(), m_botPage->handleLabel(), m_botPage->descriptionLabel()})
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(m_botPage->nameLabel()->text(), QStringLiteral("<b>Bot</b>"));
}

// The question asks about leaving (not deleting) the channel; only a yes to this page's own
// question about the channel it shows leaves, once, and closes the page.
void tst_ChannelBotProfiles::leaveAsksAndActsOnOwnAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("applicator");
    QTest::addColumn<bool>("leaves");
    // An empty applicator leaves the one the page set in place, so these first two rows answer the
    // page's own question.
    QTest::newRow("yes") << int(PopUpWarning::Yes) << "" << true;
    QTest::newRow("no") << int(PopUpWarning::No) << "" << false;
    QTest::newRow("yes to another page's question") << int(PopUpWarning::Yes) << "DeleteGroupList" << false;
    // This applicator has the page's own suffix and differs in the channel id alone, so a match on
    // the suffix would not be enough to pass.
    QTest::newRow("yes about another channel") << int(PopUpWarning::Yes) << "ch_other_profileNormal" << false;
}

void tst_ChannelBotProfiles::leaveAsksAndActsOnOwnAnswer()
{
    QFETCH(int, answer);
    QFETCH(QString, applicator);
    QFETCH(bool, leaves);
    ChannelProfileNormal *page = m_channelPage.get();
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Member, 3, QString()));
    PopupManager::showPopUp(page, true);
    // The recorder exists before the click, so a command sent on merely opening the question would
    // be caught by the size check below.
    CommandRecorder commands(page);
    QTest::mouseClick(page->leaveButton(), Qt::LeftButton);
    PopUpWarning *warning = PopUpWarning::instance();
    QCOMPARE(page->dialogManager()->popup(), warning);
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QStringLiteral("Do you want to leave the channel?"));
    // The applicator is the channel id plus a suffix, here "ch_news_profileNormal", which ties an
    // answer to both the channel and the kind of page.
    QCOMPARE(warning->applicator(), kChannel + QStringLiteral("_profileNormal"));
    // Changing the applicator while the warning is open makes the coming answer look like the
    // reply to somebody else's question.
    if (!applicator.isEmpty())
        PopUpWarning::setApplicator(applicator);
    if (answer == PopUpWarning::Yes)
        warning->yesButtonPressed();
    else
        warning->noButtonPressed();
    QCOMPARE(commands.count(CMD_ChannelLeave), leaves ? 1 : 0);
    if (leaves)
        QCOMPARE(commands.last<QString>(CMD_ChannelLeave), kChannel);
    // The page closes just when it leaves: after a no, or a yes meant for another question, it
    // stays open.
    QCOMPARE(page->isHidden(), leaves);
    // The total equals the number of leave commands, 1 and 1 or 0 and 0, so nothing else was sent
    // along.
    QCOMPARE(commands.size(), commands.count(CMD_ChannelLeave));

    // Answered once, the page no longer hears the shared warning.
    PopUpWarning::setApplicator(kChannel + QStringLiteral("_profileNormal"));
    // With the matching applicator back in place, a page still listening would act on this yes.
    // The count staying at 1 or 0 therefore shows that it stopped listening after the first
    // answer, whatever that answer was.
    warning->yesButtonPressed();
    QCOMPARE(commands.count(CMD_ChannelLeave), leaves ? 1 : 0);
}

// Escape, the view button and the back button close the page and the question it opened.
void tst_ChannelBotProfiles::closingTakesQuestionAlong_data()
{
    // The numbers are merely keys for the branches in the test: 0 presses Escape, 1 clicks the
    // view button, and any other value calls the back handler.
    QTest::addColumn<int>("how");
    QTest::newRow("escape") << 0;
    QTest::newRow("view channel") << 1;
    QTest::newRow("back") << 2;
}

void tst_ChannelBotProfiles::closingTakesQuestionAlong()
{
    QFETCH(int, how);
    ChannelProfileNormal *page = m_channelPage.get();
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Member, 3, QString()));
    PopupManager::showPopUp(page, true);
    QTest::mouseClick(page->leaveButton(), Qt::LeftButton);
    // Makes sure the question is open first, since the check that it is hidden at the end would
    // otherwise prove nothing.
    QVERIFY(PopUpWarning::instance()->isVisible());
    // Created once the question is open, so it records just what closing sends. The expected count
    // of 0 means that closing does not leave the channel.
    CommandRecorder commands(page);
    if (how == 0)
        QTest::keyClick(page, Qt::Key_Escape);
    else if (how == 1)
        QTest::mouseClick(page->viewButton(), Qt::LeftButton);
    else
        page->backButtonPressed();
    QVERIFY(page->isHidden());
    QVERIFY(PopUpWarning::instance()->isHidden());
    QCOMPARE(commands.size(), 0);
}

// Unticking mutes the shown channel; an answer about another channel leaves the box alone,
// one about this channel sets it.
void tst_ChannelBotProfiles::notificationsSendAndFollowOwnAnswers()
{
    ChannelProfileNormal *page = m_channelPage.get();
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Member, 3, QString()));
    PopupManager::showPopUp(page, true);
    // The box is ticked while the channel is not muted, so the click below unticks it and the
    // command carries a mute status of true.
    QVERIFY(page->notificationsBox()->isChecked());
    CommandRecorder commands(page);
    QTest::mouseClick(page->notificationsBox(), Qt::LeftButton);
    QCOMPARE(commands.count(CMD_MuteConversation), 1);
    const auto sent = commands.last<ConversationMuteStatusUpdate>(CMD_MuteConversation);
    QCOMPARE(sent.conversationType(), ConversationType::Channel);
    QCOMPARE(sent.conversationId(), kChannel);
    QVERIFY(sent.muteStatus());
    QVERIFY(sent.updateTimestamp() > 0);

    // The same unmuting answer is sent three times with a different address: another channel, a
    // group with this channel's id, then this channel. An accepted answer would tick the box, so a
    // box still unticked shows that the first two were ignored, and that both type and id must
    // match.
    ConversationMuteStatusUpdate answer;
    answer.setConversationType(ConversationType::Channel);
    answer.setConversationId(QStringLiteral("ch_other"));
    answer.setMuteStatus(false);
    page->muteStatusChanged(answer);
    QVERIFY(!page->notificationsBox()->isChecked());
    answer.setConversationType(ConversationType::Group);
    answer.setConversationId(kChannel);
    page->muteStatusChanged(answer);
    QVERIFY(!page->notificationsBox()->isChecked());
    answer.setConversationType(ConversationType::Channel);
    page->muteStatusChanged(answer);
    QVERIFY(page->notificationsBox()->isChecked());
    // The page's own record has to follow the answer, not just the box.
    QVERIFY(!page->channelInfo().muted());
}

void tst_ChannelBotProfiles::refillAppliesSameChannelAgain()
{
    ChannelProfileNormal *page = m_channelPage.get();
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Member, 3, QStringLiteral("old")));
    // The id stays the same while the role, count, description and name all change. A page that
    // skipped a record because it already shows that channel would keep the old rows and fail
    // here.
    ChannelInfo again = makeChannel(kChannel, MemberRole::None, 0, QString());
    again.setName(QStringLiteral("Renamed"));
    page->setChannelInfo(again);
    QCOMPARE(areaText(page->nameArea()), QStringLiteral("Renamed"));
    QVERIFY(!page->descriptionArea()->isVisibleTo(page));
    QVERIFY(!page->membersLabel()->isVisibleTo(page));
    QVERIFY(!page->leaveButton()->isVisibleTo(page));
}

// The stop key stands exactly while the bot's keyboard no longer offers the start key.
void tst_ChannelBotProfiles::descriptionAndLinkStandWhereTheyAreRead_data()
{
    QTest::addColumn<QString>("language");
    // The rows hold the setting's own words for the languages, as useLanguage() takes them. The
    // bot page's layout test uses the same rows.
    QTest::newRow("English") << LanguageManager::kEnglishWord;
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
}

// A follower's page: the description reads under its caption from the same edge and the
// link stands a space after its caption; before, the description stood beside its caption,
// a document margin in, and the link touched its caption.
void tst_ChannelBotProfiles::descriptionAndLinkStandWhereTheyAreRead()
{
    QFETCH(QString, language);
    // The page from init() was made in English, so the language is changed first and a new page
    // takes its place.
    useLanguage(language);
    // Any language but English counts as right to left, the same rule shownIn() uses for the
    // layout direction.
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    m_channelPage = std::make_unique<ChannelProfileNormal>();
    ChannelProfileNormal *page = m_channelPage.get();
    page->resize(488, 680);
    page->setChannelInfo(makeChannel(kChannel, MemberRole::Member, 12, QStringLiteral("Daily news")));
    const QImage shot = shownIn(language, page);
    QVERIFY(!shot.isNull());
    // The page goes in as the origin of the coordinates, and the returned text doubles as the
    // failure message with the measured positions.
    const QString problem = ProfileInk::captionsProblem(shot, page, rightToLeft, page->descriptionCaption(),
                                                        page->descriptionArea(), page->linkCaption(), page->linkLabel());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_ChannelBotProfiles::stopFollowsStartKey_data()
{
    QTest::addColumn<bool>("waitingForStart");
    QTest::newRow("running") << false;
    QTest::newRow("waiting for start") << true;
}

void tst_ChannelBotProfiles::stopFollowsStartKey()
{
    QFETCH(bool, waitingForStart);
    m_botPage->setBotData(makeBot(QStringLiteral("b1"), waitingForStart));
    // A bot holding the start keyboard has nothing to stop, so the button shows for the running
    // row alone.
    QCOMPARE(m_botPage->stopButton()->isVisibleTo(m_botPage.get()), !waitingForStart);
}

void tst_ChannelBotProfiles::stopSendsBotIdOnce()
{
    BotProfile *page = m_botPage.get();
    page->setBotData(makeBot(QStringLiteral("b1"), false));
    PopupManager::showPopUp(page, true);
    CommandRecorder commands(page);
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    // One command in all, and that one is the stop, so a single click neither repeats it nor sends
    // anything else. Unlike leaving a channel, stopping asks no question and the page stays open.
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.count(CMD_BotStop), 1);
    QCOMPARE(commands.last<QString>(CMD_BotStop), QStringLiteral("b1"));
    QVERIFY(page->isVisible());
}

// A record of another bot changes nothing; one of the shown bot rewrites the page, an
// empty link leaving "@" alone.
void tst_ChannelBotProfiles::updatesOnlyForShownBot()
{
    BotProfile *page = m_botPage.get();
    page->setBotData(makeBot(QStringLiteral("b1"), false));
    // The other bot is waiting for start and has another name, so accepting its record would show
    // twice: in the name and in a hidden stop button.
    BotData other = makeBot(QStringLiteral("b2"), true);
    other.setName(QStringLiteral("Other"));
    page->botDataUpdated(other);
    QCOMPARE(page->nameLabel()->text(), QStringLiteral("Helper"));
    QVERIFY(page->stopButton()->isVisibleTo(page));

    // This record keeps the id and changes the name, link, description and keyboard together, so a
    // field the page failed to rewrite would show its old value.
    BotData renamed = makeBot(QStringLiteral("b1"), true);
    renamed.setName(QStringLiteral("Helper 2"));
    renamed.setLink(QString());
    renamed.setDescription(QStringLiteral("New"));
    page->botDataUpdated(renamed);
    QCOMPARE(page->nameLabel()->text(), QStringLiteral("Helper 2"));
    QCOMPARE(page->handleLabel()->text(), QStringLiteral("@"));
    QCOMPARE(page->descriptionLabel()->text(), QStringLiteral("New"));
    QVERIFY(!page->stopButton()->isVisibleTo(page));
}

// Stopped while its page is open, the bot's page hides the stop key (its chat offers the
// start key again) and keeps the name where the row placed it.
void tst_ChannelBotProfiles::stoppedBotKeepsItsNameInPlace()
{
    BotProfile *page = m_botPage.get();
    page->setBotData(makeBot(QStringLiteral("b1"), false));
    PopupManager::showPopUp(page, true);
    QVERIFY(QTest::qWaitForWindowExposed(page));
    // The label gets its width from the layout, which may run after the window is exposed. Taking
    // the geometry earlier could record an unplaced label.
    QTRY_VERIFY(page->nameLabel()->width() > 0);
    const QRect before = page->nameLabel()->geometry();
    BotData stopped = makeBot(QStringLiteral("b1"), false);
    CustomKeyboard blank;
    // Unlike the start keyboard of makeBot(), this one is put together by hand as one row with a
    // single default-made key. The page has to hide the stop button for it as well.
    blank.setRows({CustomKeyboard::Row{CustomKey()}});
    stopped.setKeyboard(blank);
    page->botDataUpdated(stopped);
    // Hiding the button may lay the row out again through a posted event. Without handling it
    // here, the comparison could pass simply because nothing had moved yet.
    QCoreApplication::processEvents();
    QCOMPARE(page->nameLabel()->geometry(), before);
    QVERIFY(!page->stopButton()->isVisibleTo(page));
}

void tst_ChannelBotProfiles::botRowsStandInsideThePage_data()
{
    descriptionAndLinkStandWhereTheyAreRead_data();
}

// The bot page's "ID" and "Description" rows keep a clear gap to the page's edges at both
// ends, as the picture above them does: in English the captions touched the left edge.
void tst_ChannelBotProfiles::botRowsStandInsideThePage()
{
    QFETCH(QString, language);
    useLanguage(language);
    // Made again after the language change, as the page from init() was built with English texts.
    m_botPage = std::make_unique<BotProfile>();
    BotProfile *page = m_botPage.get();
    page->setBotData(makeBot(QStringLiteral("b1"), false));
    const QImage shot = shownIn(language, page);
    QVERIFY(!shot.isNull());
    // Both ends are held to the same gap, so the check needs no case for the reading direction. In
    // a page 400 wide the ink may run from 10 to 389.
    const int gap = 10;
    for (const QLabel *part :
         {page->idCaption(), page->handleLabel(), page->descriptionCaption(), page->descriptionLabel()}) {
        // Measures the drawn text, not the label's box, because a label can reach the page's edge
        // while its text keeps clear of it.
        const QRect ink = ProfileInk::of(shot, page, part);
        QVERIFY2(!ink.isEmpty(), qPrintable(part->text()));
        QVERIFY2(ink.left() >= gap && ink.right() < page->width() - gap,
                 qPrintable(QStringLiteral("%1 drawn from %2 to %3 in a page %4 wide")
                                    .arg(part->text())
                                    .arg(ink.left())
                                    .arg(ink.right())
                                    .arg(page->width())));
    }
}

QTEST_MAIN(tst_ChannelBotProfiles)
#include "tst_channelbotprofiles.moc"
