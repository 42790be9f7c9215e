/*
 * Shows one page at a time over the main window, on an overlay that dims what lies behind it.
 * showPopUp() closes the page before, makes the new one a child of the overlay, ties the dimming
 * to its Show and Hide events and slides it to the centre; hidePopUp() undoes this but keeps the
 * page as a child. The static calls share one overlay, made on first use. setMainWindow() must
 * come first: without a window, showing a page only logs a warning.
 */
#include "kit/PopupManager.h"

#include "kit/AbstractPopUp.h"
#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QEventTransition>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

const char kObjectName[] = "PopupTransparentArea";
const double kDimOpacity = 0.7;
// Unscaled, as the layout of the window's popups has always been.
const int kSlideOffset = 100;
// The page is asked to fill the window less these margins: a window of 400 by 700 gives 380 by
// 650.
const int kWidthMargin = 20;
const int kHeightMargin = 50;

// Both pointers empty themselves when their widget dies, so after an overlay has gone with its
// window, instance() makes a new one.
QPointer<QWidget> s_mainWindow;
QPointer<PopupManager> s_instance;

} // namespace

PopupManager::PopupManager(QWidget *window)
    : QWidget(window)
    , m_dim(new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::NoTrigger, kAnimationDuration))
{
    setObjectName(QLatin1String(kObjectName));
    m_dim->setMaxOverlayOpacity(kDimOpacity);
    m_dim->start();
    // A machine starts through the event loop, and the overlay is often made to show a
    // page at once: a machine not yet running would miss that page's Show and leave the
    // first popup undimmed.
    QCoreApplication::sendPostedEvents(m_dim, QEvent::MetaCall);
}

PopupManager::~PopupManager()
{
    // The pages are children and go after this body; none may report back here.
    if (m_activePopUp)
        disconnect(m_activePopUp, nullptr, this, nullptr);
}

void PopupManager::setMainWindow(QWidget *window)
{
    s_mainWindow = window;
    if (s_instance && s_instance->parentWidget() != window) {
        s_instance->setParent(window);
        // Hidden explicitly, or the empty overlay would appear together with its new window when
        // that is first shown.
        s_instance->hide();
    }
}

PopupManager *PopupManager::instance()
{
    if (!s_instance) {
        s_instance = new PopupManager(s_mainWindow);
        s_instance->hide();
    }
    return s_instance;
}

void PopupManager::deleteInstance()
{
    if (!s_instance)
        return;
    if (AbstractPopUp *popup = s_instance->m_activePopUp)
        popup->setParent(nullptr);
    s_instance = nullptr;
}

void PopupManager::showPopUp(AbstractPopUp *popup, bool closeOnOutsideClick)
{
    PopupManager *manager = instance();
    manager->setCloseOnOutsideClick(closeOnOutsideClick);
    manager->showWidgetPopup(popup);
}

bool PopupManager::hideActivePopUp()
{
    return instance()->hidePopUp();
}

AbstractPopUp *PopupManager::activePopUp()
{
    return instance()->m_activePopUp;
}

bool PopupManager::isActivePopUpHidden()
{
    const AbstractPopUp *popup = activePopUp();
    return !popup || popup->isHidden();
}

bool PopupManager::isActivePopUpClosable()
{
    PopupManager *manager = instance();
    return manager->m_activePopUp && manager->m_closeOnOutsideClick;
}

void PopupManager::raiseActivePopUp()
{
    PopupManager *manager = instance();
    if (!manager->isEnabled() || !manager->m_activePopUp)
        return;
    // Each raise works among siblings only: first the overlay within the window, then the page
    // within the overlay.
    manager->raise();
    manager->m_activePopUp->raise();
}

// To be called when the window has changed size; it does nothing while no page is visible.
void PopupManager::rearrange()
{
    instance()->arrangeActivePopUp();
}

void PopupManager::setCloseOnOutsideClick(bool close)
{
    m_closeOnOutsideClick = close;
}

double PopupManager::dimOpacity() const
{
    return m_dim->overlayOpacity();
}

void PopupManager::showWidgetPopup(AbstractPopUp *popup)
{
    if (!popup || !parentWidget()) {
        KLOG(Logger::Warning, QStringLiteral("no %1 to show a popup over")
                                  .arg(popup ? QStringLiteral("window") : QStringLiteral("page")));
        return;
    }
    if (m_activePopUp)
        m_activePopUp->hide();
    // A page that hid itself outside the overlay's view leaves nothing behind to show.
    hidePopUp();

    // Set only after hidePopUp(), which would otherwise close the new page.
    m_activePopUp = popup;
    popup->setParent(this);
    // Both must be in place before the page is shown, since its Show event starts the dimming.
    m_dimIn = m_dim->addEnterTransition(popup, QEvent::Show);
    m_dimOut = m_dim->addLeaveTransition(popup, QEvent::Hide);
    // hidePopUp() drops these two connections, so a page shown many times still reports once.
    connect(popup, &AbstractPopUp::popUpHide, this, &PopupManager::hidePopUp, Qt::UniqueConnection);
    connect(popup, &QObject::destroyed, this, &PopupManager::activePopUpDestroyed, Qt::UniqueConnection);
    popup->show();
    popup->setFocus(Qt::OtherFocusReason);

    // Sized before it is centred, because the centre depends on the size the page accepts. A page
    // limited to 390 by 200 in a window of 800 by 600 is asked for 780 by 550, stays 390 by 200
    // and lands at (205, 200).
    resizePopUp(popup);
    const QPoint centre = centredPosition(popup);
    const bool persian = LanguageManager::instance()->language() == LanguageManager::Persian;
    auto *slide = new QPropertyAnimation(popup, "pos", this);
    m_showAnimation = slide;
    slide->setEndValue(centre);
    // The page comes from the right in Persian and from the left otherwise: for a centre at x 205,
    // from 305 or from 105.
    slide->setStartValue(centre + QPoint(persian ? kSlideOffset : -kSlideOffset, 0));
    slide->setEasingCurve(QEasingCurve::OutQuad);
    slide->setDuration(kAnimationDuration);
    // Sent only when the slide runs to its end, not on stop(). The page is then centred again, as
    // the window may have changed size while the end value stayed the same.
    connect(slide, &QAbstractAnimation::finished, this, &PopupManager::showAnimationEnd);

    setGeometry(QRect(QPoint(0, 0), windowSize()));
    popup->move(centre + QPoint(kSlideOffset, 0));
    show();
    raise();
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns true when a page was closed and false when there was none.
bool PopupManager::hidePopUp()
{
    AbstractPopUp *popup = m_activePopUp;
    if (!popup) {
        removeDimTransitions();
        return false;
    }
    // Disconnected before the page is hidden, so a popUpHide sent on the way cannot enter this
    // method again.
    disconnect(popup, &AbstractPopUp::popUpHide, this, &PopupManager::hidePopUp);
    disconnect(popup, &QObject::destroyed, this, &PopupManager::activePopUpDestroyed);
    stopShowAnimation();
    popup->hide();
    popup->clearFocus();
    m_activePopUp = nullptr;
    // Removed only after the page's hide(), so that its Hide event still reaches the leave
    // transition.
    removeDimTransitions();
    hide();
    return true;
}

void PopupManager::stopShowAnimation()
{
    // A slide left running would go on moving its page and, ending, snap the next one.
    if (m_showAnimation)
        m_showAnimation->stop();
}

void PopupManager::activePopUpDestroyed()
{
    // The guarded pointer is already empty; the dim transitions still watch the page and
    // must leave it while it exists.
    removeDimTransitions();
    stopShowAnimation();
    hide();
}

void PopupManager::removeDimTransitions()
{
    m_dim->deleteTransition(m_dimIn);
    m_dim->deleteTransition(m_dimOut);
    // Cleared so that a second call, as when hidePopUp() finds no page, does not hand over the old
    // transitions again.
    m_dimIn = nullptr;
    m_dimOut = nullptr;
}

void PopupManager::showAnimationEnd()
{
    arrangeActivePopUp();
}

void PopupManager::hideAnimationEnd()
{
    hidePopUp();
}

void PopupManager::arrangeActivePopUp()
{
    AbstractPopUp *popup = m_activePopUp;
    if (!isVisible() || !popup || !popup->isVisible())
        return;
    // The overlay is in no layout, so it has to be fitted to the window by hand.
    setGeometry(QRect(QPoint(0, 0), windowSize()));
    resizePopUp(popup);
    popup->move((width() - popup->width()) / 2, (height() - popup->height()) / 2);
}

void PopupManager::resizePopUp(QWidget *popup) const
{
    const QSize window = windowSize();
    popup->resize(window.width() - kWidthMargin, window.height() - kHeightMargin);
}

QPoint PopupManager::centredPosition(const QWidget *popup) const
{
    const QSize window = windowSize();
    return QPoint((window.width() - popup->width()) / 2, (window.height() - popup->height()) / 2);
}

QSize PopupManager::windowSize() const
{
    const QWidget *window = parentWidget();
    return window ? window->size() : QSize();
}

void PopupManager::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_closeOnOutsideClick)
        return;
    // The overlay must be hidden before the click is passed on: childAt() skips hidden widgets,
    // and would otherwise find the overlay itself.
    hidePopUp();
    passClickOn(event);
}

void PopupManager::passClickOn(const QMouseEvent *event)
{
    // The page is gone: the click reaches what it was aimed at, a row it opens or a button.
    QWidget *window = parentWidget();
    if (!window)
        return;
    QWidget *target = window->childAt(window->mapFromGlobal(event->globalPos()));
    if (!target)
        target = window;
    const QPointF local = target->mapFromGlobal(event->globalPos());
    // The button counts as held during the press and no longer during the release, as in a real
    // click.
    QMouseEvent press(QEvent::MouseButtonPress, local, event->windowPos(), event->screenPos(), Qt::LeftButton,
                      Qt::LeftButton, event->modifiers());
    QMouseEvent release(QEvent::MouseButtonRelease, local, event->windowPos(), event->screenPos(), Qt::LeftButton,
                        Qt::NoButton, event->modifiers());
    // The handler of the press may delete the target, and then the release is not sent.
    const QPointer<QWidget> guard(target);
    QCoreApplication::sendEvent(target, &press);
    if (guard)
        QCoreApplication::sendEvent(target, &release);
}

void PopupManager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The opacity never needs resetting here: the painter lives for this one paint.
    painter.setOpacity(m_dim->overlayOpacity());
    painter.fillRect(rect(), Qt::black);
}
