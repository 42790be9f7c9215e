/*
 * Lays out a bar with the menu button at one end and the lock and logo at the other, and tints it
 * as the connection comes and goes. `connected` and `disconnected` both go through `runStrength`,
 * which drives one colorize effect with two opposing animations. Button clicks leave as signals,
 * the menu's by way of `menuClickedSlot`.
 */
#include "unused/TopMenu.h"

#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QGraphicsColorizeEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>

namespace {

const char kMenuIcon[] = ":/Images/ic_menu.png";
const char kLockIcon[] = ":/Images/padlock.png";
const char kLogoIcon[] = ":/Images/Kelvani+logo.png";
const int kMargin = 5;
const QByteArray kStrengthProperty = QByteArrayLiteral("strength");

QtMaterialIconButton *iconButton(const char *path, QWidget *parent)
{
    auto *button = new QtMaterialIconButton(QString::fromLatin1(path), parent);
    button->setIconSize(scale(QSize(TopMenu::IconSide, TopMenu::IconSide)));
    button->setFixedSize(button->iconSize());
    return button;
}

QPropertyAnimation *strengthAnimation(QGraphicsColorizeEffect *effect, qreal end, QObject *parent)
{
    auto *animation = new QPropertyAnimation(effect, kStrengthProperty, parent);
    animation->setDuration(TopMenu::AnimationDuration);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setEndValue(end);
    return animation;
}

} // namespace

TopMenu::TopMenu(QWidget *parent)
    : QWidget(parent)
    , m_menu(iconButton(kMenuIcon, this))
    , m_lock(iconButton(kLockIcon, this))
    , m_logo(iconButton(kLogoIcon, this))
    , m_colorize(new QGraphicsColorizeEffect(this))
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    row->addWidget(m_menu, 0, Qt::AlignCenter);
    row->addStretch();
    row->addWidget(m_lock, 0, Qt::AlignCenter);
    row->addWidget(m_logo, 0, Qt::AlignCenter);

    m_colorize->setColor(Qt::black);
    m_colorize->setStrength(0);
    // The widget takes ownership of the effect, which covers the child buttons as well as the bar.
    setGraphicsEffect(m_colorize);
    m_darken = strengthAnimation(m_colorize, 1, this);
    m_restore = strengthAnimation(m_colorize, 0, this);

    connect(m_menu, &QAbstractButton::clicked, this, &TopMenu::menuClickedSlot);
    connect(m_lock, &QAbstractButton::clicked, this, &TopMenu::lockPressed);
    connect(m_logo, &QAbstractButton::clicked, this, &TopMenu::kelvaniIconClicked);
    // Read once, at construction: a passcode set or removed later shows only through a call to
    // `lockIconState`.
    lockIconState(Globals::mainSettings().hasPasscode());
}

void TopMenu::menuClickedSlot()
{
    emit menuClicked();
}

void TopMenu::connected()
{
    runStrength(m_restore, m_darken);
}

void TopMenu::disconnected()
{
    runStrength(m_darken, m_restore);
}

void TopMenu::runStrength(QPropertyAnimation *animation, QPropertyAnimation *other)
{
    other->stop();
    // A repeated call must not restart a fade under way, or its full second would begin again.
    if (animation->state() == QAbstractAnimation::Running)
        return;
    // Starting from the present strength avoids a jump: a fade to black stopped at 0.4 is undone
    // from 0.4 to 0, still over the full 1000 ms.
    animation->setStartValue(m_colorize->strength());
    animation->start();
}

void TopMenu::lockIconState(bool shown)
{
    m_lock->setVisible(shown);
}
