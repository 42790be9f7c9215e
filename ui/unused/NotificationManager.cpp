/*
 * Shows queued notices one after another on a single card, cycling through idle, entering, shown,
 * leaving and back to idle. A notice added while idle starts the slide in at once; the end of that
 * slide starts the first hold. When a hold runs out, the next notice replaces the card's content
 * in place, or an empty queue sends the card out. Waits share one single-shot timer, so at most
 * one step is pending.
 */
#include "unused/NotificationManager.h"

#include "platform/Logger.h"
#include "unused/NotificationWidget.h"

#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

const QByteArray kGeometryProperty = QByteArrayLiteral("geometry");
const QEasingCurve::Type kSlideCurve = QEasingCurve::InQuad;

} // namespace

NotificationManager::NotificationManager(QObject *parent)
    : QObject(parent)
    , m_card(new NotificationWidget)
    , m_next(new QTimer(this))
{
    // Read once, so both card positions are computed from the screen area as it was at
    // construction.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_screenArea = screen->availableGeometry();
    m_card->hide();
    m_next->setSingleShot(true);
    connect(m_next, &QTimer::timeout, this, &NotificationManager::showNotification);
}

NotificationManager::~NotificationManager()
{
    // The card is a top-level widget without a parent, so Qt's parent ownership does not delete
    // it.
    delete m_card;
}

void NotificationManager::setHoldIntervals(int firstMs, int nextMs)
{
    m_firstHold = firstMs;
    m_nextHold = nextMs;
}

QRect NotificationManager::onScreenRect() const
{
    // With an area of 1920 x 1040 at the origin, bottomRight() is (1919, 1039), so the 250 x 70
    // card ends at (1909, 1029) and starts at (1660, 960).
    QRect on(QPoint(), m_card->size());
    on.moveBottomRight(m_screenArea.bottomRight() - QPoint(EdgeDistance, EdgeDistance));
    return on;
}

QRect NotificationManager::offScreenRect() const
{
    QRect off = onScreenRect();
    // One pixel past the last visible column: 1920 in an area 1920 wide starting at 0.
    off.moveLeft(m_screenArea.right() + 1);
    return off;
}

void NotificationManager::addNotification(const NotificationEntry &entry)
{
    if (m_queue.size() >= MaxQueued) {
        // A flood keeps only the newest notices; what is dropped stays in its chat.
        m_queue.removeFirst();
        KLOG(Logger::Warning, QStringLiteral("queue full, dropped the oldest"));
    }
    m_queue.append(entry);
    // Entering and Shown need nothing here: the end of the slide or the running hold takes up the
    // queue.
    if (m_state == Idle)
        showNotification();
    else if (m_state == Leaving)
        showAfter(m_leavingWait);
}

void NotificationManager::showNotification()
{
    // A slide finishes first: the card entering asks for the next notice itself, one
    // leaving is waited out.
    if (m_state == Entering)
        return;
    if (m_state == Leaving) {
        showAfter(m_leavingWait);
        return;
    }
    if (m_queue.isEmpty()) {
        if (m_state == Shown)
            startLeaving();
        return;
    }
    m_card->showEntry(m_queue.takeFirst());
    if (m_state == Shown)
        showAfter(m_nextHold);
    else
        startEntering();
}

void NotificationManager::startEntering()
{
    m_state = Entering;
    // A wait set during the last leaving slide may still be running if a newer notice restarted
    // the card first.
    m_next->stop();
    m_card->setGeometry(offScreenRect());
    m_card->show();
    auto *slide = new QPropertyAnimation(m_card, kGeometryProperty, this);
    slide->setDuration(m_slideDuration);
    slide->setEasingCurve(kSlideCurve);
    slide->setStartValue(offScreenRect());
    slide->setEndValue(onScreenRect());
    connect(slide, &QAbstractAnimation::finished, this, &NotificationManager::enterAnimationFinished);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotificationManager::enterAnimationFinished()
{
    m_state = Shown;
    showAfter(m_firstHold);
}

void NotificationManager::startLeaving()
{
    m_state = Leaving;
    auto *group = new QParallelAnimationGroup(this);
    auto *slide = new QPropertyAnimation(m_card, kGeometryProperty, group);
    slide->setDuration(m_slideDuration);
    slide->setEasingCurve(kSlideCurve);
    slide->setStartValue(onScreenRect());
    slide->setEndValue(offScreenRect());
    group->addAnimation(slide);
    connect(group, &QAbstractAnimation::finished, this, &NotificationManager::exitAnimationFinished);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotificationManager::exitAnimationFinished()
{
    // A notice added during the slide is still queued here; the wait started for it brings the
    // card back.
    m_state = Idle;
    m_card->hide();
}

void NotificationManager::showAfter(int milliseconds)
{
    m_next->start(milliseconds);
}
