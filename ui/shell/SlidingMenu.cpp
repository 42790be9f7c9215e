#include "shell/SlidingMenu.h"

#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "shell/SideMenu.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace {

constexpr int kInitialWidth = 300;
constexpr int kMinimumWidth = 250;
// A fifth of the screen.
constexpr int kScreenShareDivisor = 5;

} // namespace

SlidingMenu::SlidingMenu(QWidget *parent)
    : QWidget(parent)
{
    m_sideMenu = new SideMenu(this);
    m_sideMenu->hide();
    connect(m_sideMenu, &SideMenu::personalCloud, this, &SlidingMenu::personalCloud);
    setMenuWidth(kInitialWidth);
    m_animation = new QPropertyAnimation(m_sideMenu, "geometry", this);
    m_animation->setDuration(kSlideDuration);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_sideMenu, &SideMenu::closeSignal, this, &SlidingMenu::backButtonPressed);
    m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::NoTrigger, kFadeDuration);
    m_hoverMachine->addEnterTransition(this, QEvent::Show);
    m_hoverMachine->addLeaveTransition(m_sideMenu, QEvent::Hide);
    m_hoverMachine->setMaxOverlayOpacity(kBackdropOpacity);
    m_hoverMachine->setupProperties();
    m_hoverMachine->start();
    for (QTimer *timer : {&m_showTimer, &m_hideTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(kFadeDuration);
    }
    connect(&m_showTimer, &QTimer::timeout, this, &SlidingMenu::showAnimation);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void SlidingMenu::setMenuWidth(int width)
{
    m_menuWidth = width;
    m_sideMenu->resize(width, height());
}

int SlidingMenu::menuWidthFor(int availableScreenWidth)
{
    return qMax(availableScreenWidth / kScreenShareDivisor, scale(kMinimumWidth));
}

double SlidingMenu::backdropOpacity() const
{
    return m_hoverMachine->overlayOpacity();
}

QRect SlidingMenu::openRect() const
{
    const int x = layoutDirection() == Qt::RightToLeft ? width() - m_menuWidth : 0;
    return QRect(x, 0, m_menuWidth, height());
}

QRect SlidingMenu::closedRect() const
{
    const int x = layoutDirection() == Qt::RightToLeft ? width() : -m_menuWidth;
    return QRect(x, 0, m_menuWidth, height());
}

void SlidingMenu::openMenu()
{
    m_hideTimer.stop();
    show();
    if (QWidget *owner = parentWidget())
        setGeometry(0, 0, owner->width(), owner->height());
    // Beyond the right edge until the slide starts.
    m_sideMenu->setGeometry(width(), 0, m_menuWidth, height());
    m_sideMenu->show();
    // The drawer takes the keyboard from the chat behind it: Escape reaches the drawer
    // first, and no letter goes into a composer out of sight.
    setFocus(Qt::OtherFocusReason);
    m_showTimer.start();
}

void SlidingMenu::showAnimation()
{
    slide(closedRect(), openRect());
}

void SlidingMenu::closeMenu()
{
    m_showTimer.stop();
    slide(openRect(), closedRect());
    connect(m_animation, &QPropertyAnimation::finished, this, &SlidingMenu::hideMenu, Qt::UniqueConnection);
}

void SlidingMenu::slide(const QRect &from, const QRect &to)
{
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

void SlidingMenu::hideMenu()
{
    disconnect(m_animation, &QPropertyAnimation::finished, this, &SlidingMenu::hideMenu);
    m_showTimer.stop();
    m_animation->stop();
    m_sideMenu->hide();
    m_hideTimer.start();
}

void SlidingMenu::backButtonPressed()
{
    closeMenu();
}

void SlidingMenu::addMenuItem(MenuItem *item)
{
    m_sideMenu->addMenuItem(item);
}

void SlidingMenu::addMenuWidget(QWidget *widget)
{
    m_sideMenu->addMenuWidget(widget);
}

void SlidingMenu::setContact(const Contact &contact)
{
    m_sideMenu->setContact(contact);
}

void SlidingMenu::showUpdateButton()
{
    m_sideMenu->showUpdateButton();
}

void SlidingMenu::mousePressEvent(QMouseEvent *)
{
    backButtonPressed();
}

void SlidingMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_hoverMachine->overlayOpacity());
    painter.fillRect(rect(), Qt::black);
}

void SlidingMenu::resizeEvent(QResizeEvent *)
{
    m_sideMenu->setGeometry(openRect());
    if (QWidget *owner = parentWidget())
        setGeometry(owner->rect());
}
