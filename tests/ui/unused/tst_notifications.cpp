#include "media/AvatarViewer.h"
#include "model/conversation/NotificationMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "support/LogCapture.h"
#include "support/ManualAnimationClock.h"
#include "unused/NotificationEntry.h"
#include "unused/NotificationManager.h"
#include "unused/NotificationWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

NotificationEntry entry(const QString &heading, const QString &body = QStringLiteral("text"))
{
    return NotificationEntry(heading, body, QString(), QStringLiteral("u1"), MessageMajorType::SimpleChat);
}

} // namespace

class tst_Notifications : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cardLooksAsDescribed();
    void peerTextIsPlain_data();
    void peerTextIsPlain();
    void entryFromANotification();
    void slidesInWorksOffTheQueueInOrderAndSlidesOut();
    void noticeWhileLeavingWaitsAndEntersAgain();
    void floodKeepsTheNewestNotices();

private:
    QTimer *nextTimer() const { return m_manager->findChild<QTimer *>(); }
    QString shownHeading() const { return m_manager->card()->heading()->text(); }

    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<NotificationManager> m_manager;
};

void tst_Notifications::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
    m_manager = std::make_unique<NotificationManager>();
}

void tst_Notifications::cleanup()
{
    m_manager.reset();
    m_clock.reset();
}

// A frameless, always-on-top, right-to-left card of 250 x 70 with a soft shadow, the
// avatar at 50 x 50; it waits hidden until the first notice.
void tst_Notifications::cardLooksAsDescribed()
{
    NotificationWidget *card = m_manager->card();
    QVERIFY(card->isHidden());
    QVERIFY(card->isWindow());
    const Qt::WindowFlags flags = card->windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(card->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(card->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(card->size(), QSize(250, 70));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 1.0);
    QCOMPARE(shadow->color(), QColor(63, 63, 63, 180));
    QCOMPARE(shadow->offset(), QPointF(5, 5));
    QCOMPARE(card->avatar()->size(), QSize(50, 50));

    // Its places: 10 px in from the bottom-right corner of the screen's free area, and just
    // beyond that area's right edge.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_manager->onScreenRect().bottomRight(), area.bottomRight() - QPoint(10, 10));
    QCOMPARE(m_manager->offScreenRect().left(), area.right() + 1);
    QCOMPARE(m_manager->offScreenRect().top(), m_manager->onScreenRect().top());
}

// A sender's name and a message's text are shown as the characters they are, never as
// markup that could change the card or load anything.
void tst_Notifications::peerTextIsPlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tag") << "<b>boss</b>";
    QTest::newRow("picture tag") << "<img src=\"http://evil.example/x.png\">";
    QTest::newRow("link") << "<a href=\"http://evil.example\">click</a>";
}

void tst_Notifications::peerTextIsPlain()
{
    QFETCH(QString, text);
    m_manager->addNotification(entry(text, text));
    NotificationWidget *card = m_manager->card();
    for (QLabel *label : {card->heading(), card->body()}) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), text);
    }
}

// A notice takes the notification's title, the text its bubble shows (a bot's visible
// text) and its conversation.
void tst_Notifications::entryFromANotification()
{
    Message message(MessageMajorType::Bot, QStringLiteral("b1"), QStringLiteral("b1"), QStringLiteral("/cmd"));
    message.insertJsonValue(MessageKeys::kText, QStringLiteral("Hello"));
    const NotificationEntry made =
        NotificationEntry::fromNotificationMessage(NotificationMessage(message, QStringLiteral("https://a/b.jpg"), "Bot"));
    QCOMPARE(made.heading(), QStringLiteral("Bot"));
    QCOMPARE(made.body(), QStringLiteral("Hello"));
    QCOMPARE(made.avatarUrl(), QStringLiteral("https://a/b.jpg"));
    QCOMPARE(made.senderId(), QStringLiteral("b1"));
    QCOMPARE(made.majorType(), int(MessageMajorType::Bot));
}

// The card slides in over 50 ms, holds the first notice 3000 ms and each further one
// 1000 ms in the order they came, then slides out over 50 ms and hides. The waits run on
// the layer's one timer, which stands in here for the time passing.
void tst_Notifications::slidesInWorksOffTheQueueInOrderAndSlidesOut()
{
    NotificationWidget *card = m_manager->card();
    m_manager->addNotification(entry(QStringLiteral("A")));
    QCOMPARE(m_manager->state(), int(NotificationManager::Entering));
    QVERIFY(card->isVisible());
    QCOMPARE(card->geometry(), m_manager->offScreenRect());
    QCOMPARE(shownHeading(), QStringLiteral("A"));
    m_clock->advanceBy(25);
    QVERIFY(card->x() < m_manager->offScreenRect().x() && card->x() > m_manager->onScreenRect().x());
    m_clock->advanceBy(25);
    QCOMPARE(card->geometry(), m_manager->onScreenRect());
    QCOMPARE(m_manager->state(), int(NotificationManager::Shown));
    QVERIFY(nextTimer()->isActive());
    QCOMPARE(nextTimer()->interval(), 3000);

    m_manager->addNotification(entry(QStringLiteral("B")));
    m_manager->addNotification(entry(QStringLiteral("C")));
    QCOMPARE(shownHeading(), QStringLiteral("A"));
    QCOMPARE(m_manager->queuedCount(), 2);

    QStringList order;
    for (int i = 0; i < 2; ++i) {
        m_manager->showNotification();
        order << shownHeading();
        QCOMPARE(nextTimer()->interval(), 1000);
    }
    QCOMPARE(order, QStringList({"B", "C"}));
    m_manager->showNotification();
    QCOMPARE(m_manager->state(), int(NotificationManager::Leaving));
    m_clock->advanceBy(50);
    QCOMPARE(m_manager->state(), int(NotificationManager::Idle));
    QCOMPARE(card->geometry(), m_manager->offScreenRect());
    QVERIFY(card->isHidden());
}

// A notice that comes while the card leaves waits 3000 ms, then the card enters again
// with it.
void tst_Notifications::noticeWhileLeavingWaitsAndEntersAgain()
{
    m_manager->setLeavingWait(20);
    m_manager->addNotification(entry(QStringLiteral("A")));
    m_clock->advanceBy(50);
    m_manager->showNotification();
    QCOMPARE(m_manager->state(), int(NotificationManager::Leaving));
    m_manager->addNotification(entry(QStringLiteral("B")));
    QCOMPARE(nextTimer()->interval(), 20);
    QCOMPARE(shownHeading(), QStringLiteral("A"));
    m_clock->advanceBy(50);
    QTRY_COMPARE(m_manager->state(), int(NotificationManager::Entering));
    QCOMPARE(shownHeading(), QStringLiteral("B"));
    QVERIFY(m_manager->card()->isVisible());
}

// A flood of notices keeps at most MaxQueued waiting, the newest ones, in order, and says
// so in the log.
void tst_Notifications::floodKeepsTheNewestNotices()
{
    LogCapture log;
    m_manager->addNotification(entry(QStringLiteral("first")));
    const int flood = NotificationManager::MaxQueued + 5;
    for (int i = 0; i < flood; ++i)
        m_manager->addNotification(entry(QString::number(i)));
    QCOMPARE(m_manager->queuedCount(), int(NotificationManager::MaxQueued));
    QVERIFY(!log.linesWith(QStringLiteral("queue full")).isEmpty());
    m_clock->advanceBy(50);
    m_manager->showNotification();
    QCOMPARE(shownHeading(), QStringLiteral("5"));
}

QTEST_MAIN(tst_Notifications)
#include "tst_notifications.moc"
