#include "chat/ChatWindowTitle.h"
#include "kit/AddDotsToText.h"
#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/LastSeen.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/ManualAnimationClock.h"
#include "support/ManualServerClock.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(LastSeen::Presence)

namespace {

const QString kEnglish = QStringLiteral("english");
const QString kPersian = QStringLiteral("default");
// Noon of a fixed day, so "today" and "yesterday" are whole days away from midnight.
const QDateTime kNoon(QDate(2026, 3, 10), QTime(12, 0));

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

Contact contact(const QString &id, const QString &nickname)
{
    Contact c;
    c.setMemberID(id);
    c.setNumber(QStringLiteral("989120000000"));
    c.setNickname(nickname);
    return c;
}

GroupInfo group(const QString &name, int members)
{
    GroupInfo g;
    g.setGroupJID(QStringLiteral("g1"));
    g.setGroupName(name);
    g.setMembersCount(members);
    return g;
}

ChannelInfo channel(const QString &name, quint32 members, const QString &link = QString())
{
    ChannelInfo c;
    c.setChannelID(QStringLiteral("n1"));
    c.setName(name);
    c.setMembersCount(members);
    c.setLink(link);
    return c;
}

} // namespace

class tst_ChatHeader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsByKind_data();
    void textsByKind();
    void peerTextIsPlain();
    void lastSeenTexts_data();
    void lastSeenTexts();
    void invalidLastSeenAsksOncePerShowing();
    void lostSessionEndsOnline_data();
    void lostSessionEndsOnline();
    void typingDotsAndWhatComesBack();
    void selectionBar_data();
    void selectionBar();
    void selectionSurvivesQuickCancel();
    void buttonsEmit();
    void handCursorStaysOnTheHeader();
    void viewInWebStaysOnBase_data();
    void viewInWebStaysOnBase();
    void viewInWebOpensOnTheNamedSite();

private:
    ManualServerClock m_clock{kNoon.toMSecsSinceEpoch()};
    std::unique_ptr<ChatWindowTitle> m_title;
};

void tst_ChatHeader::initTestCase()
{
    Globals::setUserName(QStringLiteral("me"));
}

void tst_ChatHeader::init()
{
    DateConverter::setClock(m_clock.function());
    useLanguage(kEnglish);
    m_title = std::make_unique<ChatWindowTitle>();
    m_title->resize(600, m_title->height());
}

void tst_ChatHeader::cleanup()
{
    m_title.reset();
    ChatWindowTitle::setUrlOpener(nullptr);
    DateConverter::setClock(nullptr);
}

void tst_ChatHeader::textsByKind_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<ChatWidgetData>("data");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("viewInWeb");

    auto row = [](int type) {
        Conversation conversation;
        conversation.setId(QStringLiteral("x"));
        conversation.setType(type);
        ChatWidgetData data;
        data.setConversation(conversation);
        return data;
    };
    ChatWidgetData own = row(ConversationType::User);
    own.setContact(contact(QStringLiteral("me"), QStringLiteral("Me")));
    ChatWidgetData other = row(ConversationType::User);
    other.setContact(contact(QStringLiteral("u1"), QStringLiteral("Ali")));
    ChatWidgetData team = row(ConversationType::Group);
    team.setGroupInfo(group(QStringLiteral("Team"), 12));
    ChatWidgetData empty = row(ConversationType::Channel);
    empty.setChannelInfo(channel(QStringLiteral("News"), 0));
    ChatWidgetData busy = row(ConversationType::Channel);
    busy.setChannelInfo(channel(QStringLiteral("News"), 250));
    ChatWidgetData bot = row(ConversationType::Bot);
    BotData b;
    b.setId(QStringLiteral("b1"));
    b.setName(QStringLiteral("Helper"));
    b.setLink(QStringLiteral("helperbot"));
    bot.setBotData(b);

    QTest::newRow("own user: You and the number") << kEnglish << own << "You" << own.contactCopy().displayNumber() << false;
    QTest::newRow("other user: name, no subtitle yet") << kEnglish << other << "Ali" << "" << false;
    ChatWidgetData pair = row(ConversationType::Group);
    pair.setGroupInfo(group(QStringLiteral("Pair"), 1));
    QTest::newRow("group of 12") << kEnglish << team << "Team" << "12 members" << false;
    QTest::newRow("group of 1: singular") << kEnglish << pair << "Pair" << "1 member" << false;
    QTest::newRow("group of 1, Persian") << kPersian << pair << "Pair" << "1 عضو" << false;
    QTest::newRow("group of 12, Persian") << kPersian << team << "Team" << "12 عضو" << false;
    QTest::newRow("channel of 0: empty subtitle") << kEnglish << empty << "News" << "" << true;
    QTest::newRow("channel of 250") << kEnglish << busy << "News" << "250 members" << true;
    QTest::newRow("bot: its handle") << kEnglish << bot << "Helper" << b.handle() << false;
}

// Pins what the strip shows for each kind of conversation, as the window hands it the data
// (groups and channels come through their own setters), in both languages.
void tst_ChatHeader::textsByKind()
{
    QFETCH(QString, language);
    QFETCH(ChatWidgetData, data);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, viewInWeb);
    useLanguage(language);
    ChatWindowTitle header;
    header.setChatWidgetData(data);
    if (data.isGroup())
        header.setGroupInfo(data.groupInfo());
    if (data.isChannel())
        header.setChannelInfo(data.channelInfo());
    QCOMPARE(header.title(), title);
    QCOMPARE(header.subtitle(), subtitle);
    QCOMPARE(!header.viewInWebButton()->isHidden(), viewInWeb);
    QCOMPARE(header.layoutDirection(), language == kPersian ? Qt::RightToLeft : Qt::LeftToRight);
}

// Names and handles come from other users and servers: markup in them shows as typed.
void tst_ChatHeader::peerTextIsPlain()
{
    const QString markup = QStringLiteral("<b>bold</b> &amp; <img src=x>");
    m_title->setGroupInfo(group(markup, 3));
    QCOMPARE(m_title->title(), markup);
    BotData bot;
    bot.setId(QStringLiteral("b1"));
    bot.setName(markup);
    bot.setLink(QStringLiteral("<i>x</i>"));
    m_title->setBotData(bot);
    QCOMPARE(m_title->title(), markup);
    auto *subtitle = m_title->findChild<QLabel *>(QStringLiteral("ChatWindowTitleSub"));
    QVERIFY(subtitle);
    QCOMPARE(subtitle->textFormat(), Qt::PlainText);
    QCOMPARE(subtitle->text(), bot.handle());
}

void tst_ChatHeader::lastSeenTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::addColumn<LastSeen::Presence>("presence");
    const LastSeen::Presence unknown = LastSeen::Presence::Unknown;
    const LastSeen::Presence offline = LastSeen::Presence::Offline;
    const LastSeen::Presence online = LastSeen::Presence::Online;
    QTest::newRow("30 s ago: online") << kEnglish << qint64(30) << "Online" << unknown;
    QTest::newRow("30 s ago: online, Persian") << kPersian << qint64(30) << "آنلاین" << unknown;
    QTest::newRow("5 minutes") << kEnglish << qint64(5 * 60 + 10) << "Last seen 5 minutes ago" << unknown;
    QTest::newRow("2 hours, same day") << kEnglish << qint64(2 * 3600 + 5) << "Last seen 2 hours ago" << unknown;
    QTest::newRow("yesterday") << kEnglish << qint64(20 * 3600) << "Last seen Yesterday" << unknown;
    QTest::newRow("older: the Jalali date") << kEnglish << qint64(10 * 86400) << "Last seen 1404/12/09" << unknown;
    QTest::newRow("gone 30 s ago: just now") << kEnglish << qint64(30) << "Last seen just now" << offline;
    QTest::newRow("gone 30 s ago: just now, Persian") << kPersian << qint64(30) << "آخرین بازدید: لحظاتی پیش" << offline;
    QTest::newRow("gone 5 minutes ago") << kEnglish << qint64(5 * 60 + 10) << "Last seen 5 minutes ago" << offline;
    QTest::newRow("present, active long ago") << kEnglish << qint64(2 * 3600 + 5) << "Online" << online;
}

// Pins the last-seen line of a one-to-one chat on the settable clock, by what the presences
// said of the partner, and that an answer about someone else changes nothing.
void tst_ChatHeader::lastSeenTexts()
{
    QFETCH(QString, language);
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    QFETCH(LastSeen::Presence, presence);
    useLanguage(language);
    ChatWindowTitle header;
    header.setContact(contact(QStringLiteral("u1"), QStringLiteral("Ali")));
    header.setLastSeenTime(QStringLiteral("u1"), kNoon.addSecs(-secondsAgo), presence);
    QCOMPARE(header.subtitle(), text);
    header.setLastSeenTime(QStringLiteral("u2"), kNoon);
    QCOMPARE(header.subtitle(), text);
}

void tst_ChatHeader::lostSessionEndsOnline_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("after");
    QTest::newRow("online: last seen just now") << qint64(10) << "Last seen just now";
    QTest::newRow("last seen earlier: as it was") << qint64(5 * 60 + 10) << "Last seen 5 minutes ago";
}

// Pins the header when the chat session goes down: "Online" cannot be known any more and
// gives way to the partner last seen now; any other line stays.
void tst_ChatHeader::lostSessionEndsOnline()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, after);
    useLanguage(kEnglish);
    ChatWindowTitle header;
    header.setContact(contact(QStringLiteral("u1"), QStringLiteral("Ali")));
    header.setLastSeenTime(QStringLiteral("u1"), kNoon.addSecs(-secondsAgo));
    header.presenceLost();
    QCOMPARE(header.subtitle(), after);
}

// A server that hides the partner's last seen answers without a time again and again: the
// header shows the placeholder and asks once more per showing, never in a loop.
void tst_ChatHeader::invalidLastSeenAsksOncePerShowing()
{
    CommandRecorder recorder(m_title.get());
    m_title->requestLastSeenState();
    QCOMPARE(recorder.count(CMD_LastSeen), 0);
    m_title->setContact(contact(QStringLiteral("u1"), QStringLiteral("Ali")));
    m_title->requestLastSeenState();
    QCOMPARE(recorder.payloads(CMD_LastSeen), QList<QVariant>{QStringLiteral("u1")});
    for (int i = 0; i < 3; ++i)
        m_title->setLastSeenTime(QStringLiteral("u1"), QDateTime());
    QCOMPARE(m_title->subtitle(), QStringLiteral("Last seen : ..."));
    QCOMPARE(recorder.count(CMD_LastSeen), 2);

    m_title->requestLastSeenState();
    m_title->setLastSeenTime(QStringLiteral("u1"), QDateTime());
    m_title->setLastSeenTime(QStringLiteral("u1"), QDateTime());
    QCOMPARE(recorder.count(CMD_LastSeen), 4);
}

// The dots grow one every 300 ms behind "is typing"; when typing stops a group gets its
// member count back and a partner reads online, since they were just active.
void tst_ChatHeader::typingDotsAndWhatComesBack()
{
    // The dots run on a coarse timer, which Qt lets fire up to 5 % of its interval early.
    const auto ticks = [](int count) { return count * AddDotsToText::kIntervalMs * 95 / 100; };
    m_title->setGroupInfo(group(QStringLiteral("Team"), 12));
    QElapsedTimer clock;
    clock.start();
    m_title->setComposing(true);
    QTRY_COMPARE(m_title->subtitle(), QStringLiteral("is typing."));
    QVERIFY2(clock.elapsed() >= ticks(1), qPrintable(QString::number(clock.elapsed())));
    QTRY_COMPARE(m_title->subtitle(), QStringLiteral("is typing.."));
    QVERIFY2(clock.elapsed() >= ticks(2), qPrintable(QString::number(clock.elapsed())));
    m_title->setComposing(false);
    QCOMPARE(m_title->subtitle(), QStringLiteral("12 members"));

    ChatWindowTitle partner;
    partner.setContact(contact(QStringLiteral("u1"), QStringLiteral("Ali")));
    partner.setLastSeenTime(QStringLiteral("u1"), kNoon.addDays(-3));
    partner.setComposing(true);
    partner.setComposing(false);
    QCOMPARE(partner.subtitle(), QStringLiteral("Online"));
}

void tst_ChatHeader::selectionBar_data()
{
    QTest::addColumn<bool>("deleteAllowed");
    QTest::newRow("without delete rights") << false;
    QTest::newRow("with delete rights") << true;
}

// Pins the selection bar: the counts on Forward and Delete (Delete only with the right), a
// fourth message updating the texts without a second slide, and Cancel reporting and sliding
// back to the title.
void tst_ChatHeader::selectionBar()
{
    QFETCH(bool, deleteAllowed);
    ManualAnimationClock animations;
    m_title->setDeleteAllowed(deleteAllowed);
    m_title->show();
    m_title->setSelectedCount(3);
    QVERIFY(m_title->isSelectionMode());
    animations.advanceBy(SlidingStackedWidget::kDefaultSpeedMs + 50);
    QCOMPARE(m_title->pages()->currentIndex(), 1);
    QCOMPARE(m_title->forwardButton()->text(), QStringLiteral("Forward 3 messages"));
    QVERIFY(m_title->forwardButton()->isVisible());
    QCOMPARE(m_title->deleteButton()->isVisible(), deleteAllowed);
    if (deleteAllowed)
        QCOMPARE(m_title->deleteButton()->text(), QStringLiteral("Delete 3 messages"));
    QVERIFY(m_title->cancelButton()->isVisible());
    QCOMPARE(m_title->cancelButton()->text(), QStringLiteral("Cancel"));

    m_title->setSelectedCount(4);
    QVERIFY(!m_title->pages()->isSliding());
    QCOMPARE(m_title->forwardButton()->text(), QStringLiteral("Forward 4 messages"));
    QCOMPARE(m_title->selectedCount(), 3);
    // One message is singular in English.
    m_title->setSelectedCount(1);
    QCOMPARE(m_title->forwardButton()->text(), QStringLiteral("Forward 1 message"));
    if (deleteAllowed)
        QCOMPARE(m_title->deleteButton()->text(), QStringLiteral("Delete 1 message"));

    QSignalSpy cancelled(m_title.get(), &ChatWindowTitle::cancelPressed);
    QTest::mouseClick(m_title->cancelButton(), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!m_title->isSelectionMode());
    animations.advanceBy(SlidingStackedWidget::kDefaultSpeedMs + 50);
    QCOMPARE(m_title->pages()->currentIndex(), 0);
    m_title->setSelectedCount(0);
    QVERIFY(!m_title->pages()->isSliding());
}

// A cancel that comes while the bar is still sliding in is not lost: the title comes back
// once the running slide ends.
void tst_ChatHeader::selectionSurvivesQuickCancel()
{
    ManualAnimationClock animations;
    m_title->show();
    m_title->setSelectedCount(2);
    animations.advanceBy(100);
    QVERIFY(m_title->pages()->isSliding());
    m_title->setSelectedCount(0);
    animations.advanceBy(2 * SlidingStackedWidget::kDefaultSpeedMs + 100);
    QCOMPARE(m_title->pages()->currentIndex(), 0);
    QVERIFY(!m_title->isSelectionMode());
}

// Each button reports its own signal; a left release inside the strip is a click on it,
// another button's release is not.
void tst_ChatHeader::buttonsEmit()
{
    m_title->show();
    m_title->setBackButtonVisible(true);
    QVERIFY(m_title->backButton()->isVisible() && m_title->avatar()->isVisible());
    QSignalSpy back(m_title.get(), &ChatWindowTitle::goBackClicked);
    QTest::mouseClick(m_title->backButton(), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    m_title->setBackButtonVisible(false);
    QVERIFY(m_title->backButton()->isHidden() && m_title->avatar()->isHidden());

    m_title->setSelectedCount(1);
    QSignalSpy forward(m_title.get(), &ChatWindowTitle::forwardClicked);
    QSignalSpy remove(m_title.get(), &ChatWindowTitle::deleteClicked);
    emit m_title->forwardButton()->clicked();
    emit m_title->deleteButton()->clicked();
    QCOMPARE(forward.count() + remove.count(), 2);

    QSignalSpy clicked(m_title.get(), &ChatWindowTitle::clicked);
    QTest::mouseClick(m_title.get(), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(m_title.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
}

// The hand shows over the strip only: entering and leaving it leave no override cursor
// behind for the rest of the program.
void tst_ChatHeader::handCursorStaysOnTheHeader()
{
    QCOMPARE(m_title->cursor().shape(), Qt::PointingHandCursor);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_title.get(), &enter);
    QCoreApplication::sendEvent(m_title.get(), &enter);
    QTest::mouseClick(m_title.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QCoreApplication::sendEvent(m_title.get(), &leave);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_ChatHeader::viewInWebStaysOnBase_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    const QString base = ChatWindowTitle::channelWebBase();
    QTest::newRow("plain id") << "abc" << base + "abc";
    QTest::newRow("dot segments stay one segment") << "a/../b" << base + "a%2F..%2Fb";
    QTest::newRow("another site stays a name") << "https://elsewhere.example/x"
                                               << base + "https%3A%2F%2Felsewhere.example%2Fx";
    QTest::newRow("an escape is encoded again") << "%2F" << base + "%252F";
    QTest::newRow("no link: nothing opens") << "" << "";
}

// "View in web" opens the channel's page under the web site's base and nowhere else,
// whatever link the server gave the channel.
void tst_ChatHeader::viewInWebStaysOnBase()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QStringList urls;
    ChatWindowTitle::setUrlOpener([&urls](const QUrl &url) {
        urls << url.toString(QUrl::FullyEncoded);
        return true;
    });
    m_title->setChannelInfo(channel(QStringLiteral("News"), 1, link));
    m_title->show();
    QTest::mouseClick(m_title->viewInWebButton(), Qt::LeftButton);
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
    if (!urls.isEmpty()) {
        const QUrl base(ChatWindowTitle::channelWebBase());
        const QUrl url(urls.constFirst());
        QCOMPARE(url.scheme(), base.scheme());
        QCOMPARE(url.host(), base.host());
    }
}

// The channel's page is on the web site the environment names (the local stack names its
// own), not on the built-in one.
void tst_ChatHeader::viewInWebOpensOnTheNamedSite()
{
    QStringList urls;
    ChatWindowTitle::setUrlOpener([&urls](const QUrl &url) {
        urls << url.toString(QUrl::FullyEncoded);
        return true;
    });
    qputenv(ServiceEndpoints::kWebSiteVariable, "https://localhost:4443/");
    m_title->setChannelInfo(channel(QStringLiteral("News"), 1, QStringLiteral("news")));
    m_title->show();
    QTest::mouseClick(m_title->viewInWebButton(), Qt::LeftButton);
    qunsetenv(ServiceEndpoints::kWebSiteVariable);
    QCOMPARE(urls, QStringList{QStringLiteral("https://localhost:4443/channel/news")});
}

QTEST_MAIN(tst_ChatHeader)
#include "tst_chatheader.moc"
