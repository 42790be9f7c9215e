#include "appearance/NightModeWidget.h"

#include "appearance/LanguageManager.h"
#include "appearance/ThemeHandler.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/ToggleButton.h"
#include "kit/UiScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

const char kIcon[] = ":/Images/ic_nightmode.png";
const char kLabelName[] = "PrimaryColoredText";
constexpr int kIconSide = 20;
constexpr int kToggleSide = 32;
// Unscaled, as the drawer's other rows.
constexpr int kGap = 10;

} // namespace

NightModeWidget::NightModeWidget(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kGap);
    const QSize iconSize(scale(kIconSide), scale(kIconSide));
    auto *icon = new IconViewer(QLatin1String(kIcon), iconSize, this);
    icon->setFixedSize(iconSize);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    layout->addSpacing(kGap);
    auto *label = new QLabel(tr("_NightMode"), this);
    label->setObjectName(QLatin1String(kLabelName));
    label->setFont(Fonts::getFont(MENU_FONT_SIZE, false));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    layout->addWidget(label);
    // The row takes the click, so the switch only shows the state.
    m_toggle = new ToggleButton(QSize(scale(kToggleSide), scale(kToggleSide)), false, this);
    m_toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toggle->setChecked(ThemeHandler::instance()->isNightMode());
    layout->addWidget(m_toggle);
    layout->addSpacing(kGap);
    setCursor(Qt::PointingHandCursor);
}

bool NightModeWidget::isNightMode() const
{
    return m_toggle->isChecked();
}

void NightModeWidget::toggled()
{
    ThemeHandler *theme = ThemeHandler::instance();
    if (theme->isNightMode())
        theme->leaveNightMode();
    else
        theme->activateNightMode();
    m_toggle->setChecked(theme->isNightMode());
}

void NightModeWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void NightModeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->pos()))
        emit clicked();
}
