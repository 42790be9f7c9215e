#include "chat/DeleteMessage.h"
#include "conversations/SidePanel.h"
#include "kit/AbstractPopUp.h"
#include "kit/Fonts.h"
#include "kit/InterfaceResources.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "model/conversation/NotificationMessage.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/MessengerMainWindow.h"
#include "shell/TrayBadge.h"
#include "shell/WindowsNotification.h"
#include "support/TestSupport.h"
#include "support/CommandRecorder.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>


#include <memory>

namespace {

struct Balloon {
    QString title;
    QString text;
};

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

Message message(const QString &from, int minorType, const QString &body, int fileType = 0,
                const QString &fileName = QString())
{
    Message m;
    m.setFrom(from);
    m.setMajorType(MessageMajorType::SimpleChat);
    m.setMinorType(minorType);
    m.setMessageBody(body);
    if (minorType == MessageMinorType::File) {
        QJsonObject json = m.jsonObject();
        json.insert(QStringLiteral("FILE_TYPE"), messageFileTypeName(fileType));
        json.insert(QStringLiteral("FILE_NAME"), fileName);
        m.setJsonObject(json);
    }
    return m;
}

NotificationMessage notification(const Message &m, const QString &title = QStringLiteral("Sara"))
{
    return NotificationMessage(m, QString(), title);
}

// The pixels the badge changed on the plain logo.
QRect paintedArea(const QImage &badge, const QImage &logo)
{
    QRect area;
    for (int y = 0; y < badge.height(); ++y) {
        for (int x = 0; x < badge.width(); ++x) {
            if (badge.pixel(x, y) != logo.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

bool hasWhite(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor(image.pixel(x, y)).lightness() > 230)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_Tray : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badgeText_data();
    void badgeText();
    void badgePixels_data();
    void badgePixels();
    void notificationTexts_data();
    void notificationTexts();
    void peerTextIsPlainOnEveryBackEnd_data();
    void peerTextIsPlainOnEveryBackEnd();
    void addedNoticesOpenTheirConversation();
    void balloonClickOpensLastNotification();
    void trayMenuAndUnreadCount();
    void aBadgeThatReadsTheSameIsNotDrawnAgain_data();
    void aBadgeThatReadsTheSameIsNotDrawnAgain();
    void replacedBadgesLeaveNothingBehind_data();
    void replacedBadgesLeaveNothingBehind();
};

void tst_Tray::init()
{
    *Globals::mainSettingsInstance() = MainSettings();
    useLanguage(QStringLiteral("english"));
}

void tst_Tray::cleanup()
{
    PopupManager::hideActivePopUp();
    *Globals::mainSettingsInstance() = MainSettings();
}

// The count's text: Persian nines and a plus above 99.
void tst_Tray::badgeText_data()
{
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("seven") << 7 << QStringLiteral("7");
    QTest::newRow("99") << 99 << QStringLiteral("99");
    QTest::newRow("100") << 100 << QStringLiteral("\u06F9\u06F9+");
}

void tst_Tray::badgeText()
{
    QFETCH(int, unread);
    QFETCH(QString, text);
    QCOMPARE(TrayBadge::text(unread), text);
}

// The drawn badge: none for 0; a pill of at least 16 x 16 at (0, 6), red or dark gray by
// mute; above 99 the pill holds the Persian nines and a plus.
void tst_Tray::badgePixels_data()
{
    QTest::addColumn<int>("unread");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<QRect>("pill");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0: the plain logo") << 0 << true << QRect() << QColor();
    QTest::newRow("7: a red 16 x 16 pill") << 7 << true << QRect(0, 6, 16, 16) << QColor(Qt::red);
    QTest::newRow("7 not muted: dark gray") << 7 << false << QRect(0, 6, 16, 16) << QColor(0x80, 0x80, 0x80);
    // The Persian nines are narrower than the icon: a pill as wide as the text and its margin.
    QTest::newRow("100: the nines and a plus") << 100 << true << QRect(0, 6, 0, 16) << QColor();
}

void tst_Tray::badgePixels()
{
    QFETCH(int, unread);
    QFETCH(bool, mute);
    QFETCH(QRect, pill);
    QFETCH(QColor, colour);
    InterfaceResources::ensureLoaded();
    const QImage logo = TrayBadge::draw(0, true).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(logo.size(), QSize(TrayBadge::kIconSide, TrayBadge::kIconSide));
    const QIcon plain(QStringLiteral(":/Images/Kelvani+logo.png"));
    QCOMPARE(logo, plain.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32));

    const QImage badge = TrayBadge::draw(unread, mute).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(badge.size(), logo.size());
    const QRect painted = paintedArea(badge, logo);
    if (pill.isNull() && pill.height() == 0) {
        QCOMPARE(painted, QRect());
        return;
    }
    if (pill.width() == 0) {
        // As wide as the text's advance and its margin, never narrower than 16.
        const int textWidth = QFontMetrics(Fonts::getFont(20, false)).horizontalAdvance(TrayBadge::text(unread)) + 5;
        pill.setWidth(qMax(16, textWidth));
    }
    QCOMPARE(painted, pill);
    QVERIFY(hasWhite(badge, pill));
    // The pill's colour at its left middle, clear of the digit and the rounded edge.
    if (colour.isValid())
        QCOMPARE(QColor(badge.pixel(pill.left() + 1, pill.center().y())), colour);
}

// The balloon's text by what the message carries; nothing while previews are off. The
// notification server reads the body as markup, so a peer's tags reach it escaped.
void tst_Tray::notificationTexts_data()
{
    QTest::addColumn<Message>("source");
    QTest::addColumn<bool>("previews");
    QTest::addColumn<QString>("text");
    const QString from = QStringLiteral("u1");
    QTest::newRow("text, white space simplified") << message(from, MessageMinorType::Text, QStringLiteral(" a \n  b ")) << true
                                                  << QStringLiteral("a b");
    QTest::newRow("sticker") << message(from, MessageMinorType::Sticker, QString()) << true << QStringLiteral("Sticker");
    QTest::newRow("file with a caption") << message(from, MessageMinorType::File, QStringLiteral("look"), 1, "a.jpg")
                                         << true << QStringLiteral("look");
    QTest::newRow("picture") << message(from, MessageMinorType::File, QString(), 1) << true << QStringLiteral("Image");
    QTest::newRow("voice") << message(from, MessageMinorType::File, QString(), 4) << true
                           << QStringLiteral("Voice message");
    QTest::newRow("other file") << message(from, MessageMinorType::File, QString(), 5, "x.pdf") << true
                                << QStringLiteral("File");
    QTest::newRow("file of no known type") << message(from, MessageMinorType::File, QString(), 0) << true << QString();
    QTest::newRow("location") << message(from, MessageMinorType::Location, QString()) << true
                              << QStringLiteral("Location");
    QTest::newRow("poll") << message(from, MessageMinorType::Poll, QStringLiteral("q")) << true << QStringLiteral("Poll");
    QTest::newRow("call") << message(from, MessageMinorType::Call, QStringLiteral("x")) << true << QString();
    QTest::newRow("previews off") << message(from, MessageMinorType::Text, QStringLiteral("secret")) << false
                                  << QString();
    QTest::newRow("peer markup escaped") << message(from, MessageMinorType::Text, QStringLiteral("<b>x</b> & y")) << true
                                         << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y");
    QTest::newRow("caption markup escaped")
        << message(from, MessageMinorType::File, QStringLiteral("<i>look</i>"), 1, "a.jpg") << true
        << QStringLiteral("&lt;i&gt;look&lt;/i&gt;");
}

void tst_Tray::notificationTexts()
{
    QFETCH(Message, source);
    QFETCH(bool, previews);
    QFETCH(QString, text);
    Globals::mainSettingsInstance()->setNotificationPreviewEnabled(previews);
    WindowsNotification tray;
    QList<Balloon> balloons;
    tray.setPresenter([&](const QString &title, const QString &body) { balloons.append({title, body}); });
    tray.setMarkupProbe([] { return true; });
    tray.showNotification(notification(source));
    QCOMPARE(balloons.size(), 1);
    QCOMPARE(balloons.at(0).title, QStringLiteral("Sara"));
    QCOMPARE(balloons.at(0).text, text);
}

// Peer text reaches the desktop as written: a back end that reads markup gets it escaped,
// the plain balloon gets it unchanged.
void tst_Tray::peerTextIsPlainOnEveryBackEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QString>("handedOver");
    QTest::newRow("tags to a markup server") << QStringLiteral("<b>x</b>") << true << QStringLiteral("&lt;b&gt;x&lt;/b&gt;");
    QTest::newRow("an entity to a markup server") << QStringLiteral("a &amp; b") << true << QStringLiteral("a &amp;amp; b");
    QTest::newRow("tags to the plain balloon") << QStringLiteral("<b>x</b>") << false << QStringLiteral("<b>x</b>");
    QTest::newRow("plain text unchanged") << QStringLiteral("salam") << true << QStringLiteral("salam");
}

void tst_Tray::peerTextIsPlainOnEveryBackEnd()
{
    QFETCH(QString, text);
    QFETCH(bool, markup);
    QFETCH(QString, handedOver);
    QCOMPARE(WindowsNotification::textForBackEnd(text, markup), handedOver);
}

// Being added to a group or a channel gives a notice whose click opens that conversation;
// with previews off it has its title and no text.
void tst_Tray::addedNoticesOpenTheirConversation()
{
    GroupInfo group;
    group.setGroupJID(QStringLiteral("g1"));
    group.setGroupName(QStringLiteral("<i>Team</i>"));
    const NotificationMessage added = WindowsNotification::addedToGroupNotification(group);
    QCOMPARE(added.message().from(), QStringLiteral("g1"));
    QCOMPARE(added.title(), QStringLiteral("<i>Team</i>"));
    QCOMPARE(WindowsNotification::notificationText(added), QStringLiteral("You have beed added to group"));

    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("c1"));
    channel.setName(QStringLiteral("News"));
    WindowsNotification tray;
    QList<Balloon> balloons;
    tray.setPresenter([&](const QString &title, const QString &body) { balloons.append({title, body}); });
    tray.setMarkupProbe([] { return true; });
    Globals::mainSettingsInstance()->setNotificationPreviewEnabled(false);
    tray.notifyAddedToChannel(channel);
    QCOMPARE(balloons.size(), 1);
    QCOMPARE(balloons.at(0).title, QStringLiteral("News"));
    QCOMPARE(balloons.at(0).text, QString());
    QCOMPARE(tray.lastNotification().message().from(), QStringLiteral("c1"));
}

// A balloon click closes an open popup, cancels a pending delete question and asks the
// core to open the chat of the last balloon shown.
void tst_Tray::balloonClickOpensLastNotification()
{
    MessengerMainWindow window;
    window.resize(1000, 700);
    window.show();
    window.trayIcon()->setPresenter([](const QString &, const QString &) {});
    window.trayIcon()->setMarkupProbe([] { return false; });
    window.commandResponse(CMD_Notification, QVariant::fromValue(notification(message("u1", 1, "hi"))));
    window.commandResponse(CMD_Notification, QVariant::fromValue(notification(message("u2", 1, "hey"))));
    QCOMPARE(window.trayIcon()->lastNotification().message().from(), QStringLiteral("u2"));

    AbstractPopUp popup;
    popup.resize(100, 100);
    PopupManager::showPopUp(&popup, true);
    QSignalSpy deleteAnswers(DeleteMessage::instance(), &DeleteMessage::deleteMsgResponse);
    CommandRecorder commands(&window);
    QSignalSpy relayed(&window, &MessengerMainWindow::trayIconmessageClicked);
    emit window.trayIcon()->messageClicked();

    QVERIFY(!popup.isVisible());
    QCOMPARE(deleteAnswers.size(), 1);
    QCOMPARE(deleteAnswers.at(0).at(1).value<DeleteMessage::DeleteResponse>(), DeleteMessage::Cancel);
    QCOMPARE(relayed.size(), 1);
    QCOMPARE(commands.payloads(CMD_NotificationClicked), QList<QVariant>{QStringLiteral("u2")});
}

// The tray menu's two entries reach the window's relays, and the side panel's unread count
// redraws the tray icon.
void tst_Tray::trayMenuAndUnreadCount()
{
    MessengerMainWindow window;
    QMenu *menu = window.trayMenu();
    QCOMPARE(window.trayIcon()->contextMenu(), menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Show"));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Exit"));
    QSignalSpy shown(&window, &MessengerMainWindow::trayShow);
    QSignalSpy exited(&window, &MessengerMainWindow::trayExit);
    menu->actions().at(0)->trigger();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(exited.size(), 0);
    menu->actions().at(1)->trigger();
    QCOMPARE(exited.size(), 1);

    QCOMPARE(window.trayIcon()->toolTip(), QStringLiteral("Kelvani+"));
    emit window.sidePanel()->updateTrayUnreadCount(7, true);
    const QImage icon = window.trayIcon()->icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon, TrayBadge::draw(7, true).toImage().convertToFormat(QImage::Format_ARGB32));
}

void tst_Tray::aBadgeThatReadsTheSameIsNotDrawnAgain_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("firstMute");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("secondMute");
    QTest::addColumn<bool>("drawnAgain");
    QTest::newRow("the same count") << 7 << true << 7 << true << false;
    QTest::newRow("two counts past 99") << 150 << true << 151 << true << false;
    QTest::newRow("nothing unread, either colour") << 0 << true << 0 << false << false;
    QTest::newRow("a new count") << 7 << true << 8 << true << true;
    QTest::newRow("the other colour") << 7 << true << 7 << false << true;
    QTest::newRow("past 99 from 99") << 99 << true << 100 << true << true;
}

// Pins that the tray gets a new icon only when its badge reads otherwise: each icon handed
// to the tray stays with it, and a new one at every count of a burst of thousands of texts
// kept megabytes for the session.
void tst_Tray::aBadgeThatReadsTheSameIsNotDrawnAgain()
{
    QFETCH(int, first);
    QFETCH(bool, firstMute);
    QFETCH(int, second);
    QFETCH(bool, secondMute);
    QFETCH(bool, drawnAgain);
    MessengerMainWindow window;
    emit window.sidePanel()->updateTrayUnreadCount(first, firstMute);
    const qint64 firstIcon = window.trayIcon()->icon().cacheKey();
    emit window.sidePanel()->updateTrayUnreadCount(second, secondMute);
    QCOMPARE(window.trayIcon()->icon().cacheKey() != firstIcon, drawnAgain);
    const QImage icon = window.trayIcon()->icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    const int shown = drawnAgain ? second : first;
    const bool shownMute = drawnAgain ? secondMute : firstMute;
    QCOMPARE(icon, TrayBadge::draw(shown, shownMute).toImage().convertToFormat(QImage::Format_ARGB32));
}

void tst_Tray::replacedBadgesLeaveNothingBehind_data()
{
    // The sides a tray asks the icon for: its own, and a smaller panel's.
    QTest::addColumn<int>("side");
    QTest::newRow("the badge's own side") << TrayBadge::kIconSide;
    QTest::newRow("a smaller tray") << 16;
}

// Pins that a badge the tray let go of is gone from memory: every count of a burst of texts
// draws a new badge, and each one (with a copy of the logo read for it) stayed in the
// process's pixmap cache, a few hundred kilobytes a session that no closed chat gave back.
void tst_Tray::replacedBadgesLeaveNothingBehind()
{
    QFETCH(int, side);
    MessengerMainWindow window;
    const auto countUp = [&] {
        for (bool mute : {true, false}) {
            for (int unread = 1; unread <= 100; ++unread) {
                emit window.sidePanel()->updateTrayUnreadCount(unread, mute);
                QVERIFY(!window.trayIcon()->icon().pixmap(side, side).isNull());
            }
        }
        emit window.sidePanel()->updateTrayUnreadCount(0, true);
    };
    // The first round loads what any badge needs (fonts, the logo).
    countUp();
    const qint64 before = TestSupport::liveHeapBytes();
    countUp();
    const qint64 kept = TestSupport::liveHeapBytes() - before;
    QVERIFY2(kept < 32 * 1024, qPrintable(QStringLiteral("%1 bytes kept by 200 badges").arg(kept)));
}

QTEST_MAIN(tst_Tray)
#include "tst_tray.moc"
