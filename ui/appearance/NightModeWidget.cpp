/*
 * Shows the drawer's night-mode row and turns its toggle into a theme change. The toggle holds the
 * wanted state: a click elsewhere on the row flips it, and its change is passed on through
 * clicked. The toggled method then announces the switch and, after a delay, handleNightMode
 * compares the toggle with ThemeHandler and acts if they differ. In the other direction,
 * syncToggleState copies the theme's state into the toggle at construction and on each show.
 */
#include "appearance/NightModeWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace {

const char kIcon[] = ":/Images/ic_nightmode.png";
const char kLabelName[] = "PrimaryColoredText";
const char kHoverColor[] = "recycler_item_hover";
constexpr int kIconSide = 20;
constexpr int kToggleWidth = 50;
constexpr int kToggleHeight = 25;
constexpr int kLabelMargin = 10;
// Unscaled, as the drawer's other rows.
constexpr int kGap = 10;

} // namespace

NightModeWidget::NightModeWidget(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    initUi();
    m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverDuration);
    m_hoverMachine->setupProperties();
    m_hoverMachine->start();
    setAttribute(Qt::WA_Hover);
    // Created after the row's icon, label and toggle, so it is stacked above them and the ripples
    // are drawn over them.
    m_rippleOverlay = new QtMaterialRippleOverlay(this);
}

void NightModeWidget::initUi()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kGap);
    const QSize iconSize(scale(kIconSide), scale(kIconSide));
    auto *icon = new IconViewer(QLatin1String(kIcon), iconSize, this);
    icon->setFixedSize(iconSize);
    // The row takes presses on the icon and the text, so its ripple runs there too.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    auto *label = new QLabel(tr("_NightMode"), this);
    label->setObjectName(QLatin1String(kLabelName));
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    label->setContentsMargins(scale(kLabelMargin), 0, scale(kLabelMargin), 0);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    layout->addStretch(1);
    m_toggle = new QtMaterialToggle(this);
    m_toggle->setToggleSize(QSize(scale(kToggleWidth), scale(kToggleHeight)));
    layout->addWidget(m_toggle);
    layout->addSpacing(kGap);
    connect(m_toggle, &QAbstractButton::toggled, this, &NightModeWidget::clicked);
    connect(m_toggle, &QAbstractButton::pressed, this, &NightModeWidget::mousePressSlot);
    syncToggleState();
}

// Answers with the toggle's state, which differs from the theme's until handleNightMode has run.
bool NightModeWidget::isNightMode() const
{
    return m_toggle->isChecked();
}

void NightModeWidget::syncToggleState()
{
    m_toggle->setChecked(ThemeHandler::instance()->isNightMode());
}

void NightModeWidget::toggled()
{
    ToastMessage::instance()->showMessage(tr("_ThemeLoadingPleaseWait"));
    // The delay returns control to the event loop, so the toast can be painted before the theme
    // starts to change. The timer is tied to this widget and does not fire once it is destroyed.
    QTimer::singleShot(kSwitchDelayMs, this, &NightModeWidget::handleNightMode);
}

void NightModeWidget::handleNightMode()
{
    ThemeHandler *theme = ThemeHandler::instance();
    // Entering night mode twice would remember night mode as the theme to return to.
    if (m_toggle->isChecked() == theme->isNightMode())
        return;
    // The toggle is read now, not when the timer was set: flipped on and off again within the
    // delay, it matches the theme and nothing is switched.
    if (m_toggle->isChecked())
        theme->activateNightMode();
    else
        theme->leaveNightMode();
}

void NightModeWidget::mousePressSlot()
{
    // The toggle handles its own presses, so mousePressEvent does not run for them and the ripple
    // is started here, from the toggle's top left corner in the row's coordinates.
    addRipple(m_toggle->mapTo(this, QPoint(0, 0)));
}

void NightModeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncToggleState();
}

void NightModeWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void NightModeWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void NightModeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_hoverMachine->overlayOpacity());
    QColor hover = ThemeHandler::instance()->getColor(QLatin1String(kHoverColor));
    // Made opaque so that the hover machine's opacity alone sets the strength; a colour at half
    // alpha painted at opacity 0.5 would show at only a quarter.
    hover.setAlpha(255);
    painter.fillRect(rect(), hover);
}

void NightModeWidget::mousePressEvent(QMouseEvent *event)
{
    addRipple(event->localPos().toPoint());
    event->accept();
}

void NightModeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Both far edges count as inside, as on the drawer's other rows.
    const QPoint at = event->localPos().toPoint();
    // The row still gets the release after the pointer has been dragged off it, so letting go
    // outside leaves the toggle as it was.
    if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height())
        m_toggle->setChecked(!m_toggle->isChecked());
    event->ignore();
}

void NightModeWidget::addRipple(const QPoint &centre)
{
    auto *ripple = new QtMaterialRipple(centre);
    // The ripple grows from half the row's height to half its width, from 20 to 150 on a row of
    // 300 by 40, while it fades to nothing. It is handed to the overlay last, once its values and
    // durations are set.
    ripple->setRadiusStartValue(height() / 2.0);
    ripple->setRadiusEndValue(width() / 2.0);
    ripple->setOpacityStartValue(kRippleStartOpacity);
    ripple->setOpacityEndValue(0);
    ripple->setColor(Qt::black);
    ripple->radiusAnimation()->setDuration(kRippleRadiusDuration);
    ripple->opacityAnimation()->setDuration(kRippleOpacityDuration);
    m_rippleOverlay->addRipple(ripple);
}
