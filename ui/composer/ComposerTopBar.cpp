/*
 * Builds the frame of a bar and hands subclasses the pieces to fill it. An outer layout holds the
 * card inside the margin, and the card's own row takes gaps, icon, text column and close button in
 * the order the add methods are called. The card's background is painted from an event filter,
 * while the bar's own paint event deals with the area around it.
 */
#include "composer/ComposerTopBar.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 10;
constexpr int kCornerRadius = 16;
constexpr int kCloseIconSide = 16;
constexpr int kCloseButtonSide = 32;
const char kCardColor[] = "edit_reply_widget_background_color";
const QString kCloseIcon = QStringLiteral(":/Images/close.png");

} // namespace

// The row is laid out on the card, so the card must be declared before it. All three are members,
// destroyed before the QWidget base deletes its remaining children, so none is deleted twice.
ComposerTopBar::ComposerTopBar(QWidget *parent)
    : QWidget(parent), m_outer(this), m_card(this), m_row(&m_card)
{
    LanguageManager::setLayoutDirection(this);
    m_outer.setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    m_outer.addWidget(&m_card);
    m_row.setContentsMargins(0, 0, 0, 0);
    m_row.setSpacing(0);
    // The card is a plain QWidget with no paint code of its own; the filter is what draws its
    // background.
    m_card.installEventFilter(this);
}

int ComposerTopBar::textSize()
{
    return NORMAL_FONT_SIZE;
}

void ComposerTopBar::setUpTextLine(QWidget *line, const QString &objectName)
{
    line->setFont(Fonts::getFont(textSize(), false));
    line->setMaximumHeight(textSize() + 2);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setObjectName(objectName);
}

void ComposerTopBar::addGap(int width)
{
    m_row.addSpacerItem(new QSpacerItem(width, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void ComposerTopBar::addKindIcon(const QString &iconPath, int side)
{
    auto *icon = new QtMaterialIconButton(iconPath, &m_card);
    icon->setRole(QtMaterialRole::Primary);
    // The icon is a button by class but serves as a picture, so it shows no ripple.
    icon->setRippleEnabled(false);
    icon->setIconSize(QSize(side, side));
    icon->setFixedSize(side, side);
    m_row.addWidget(icon);
}

QVBoxLayout *ComposerTopBar::addTextColumn()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 1 against 0 for the other items: the column takes the spare width and pushes
    // whatever is added after it to the far end.
    m_row.addLayout(column, 1);
    return column;
}

QtMaterialIconButton *ComposerTopBar::addCloseButton()
{
    auto *close = new QtMaterialIconButton(kCloseIcon, &m_card);
    close->setIconSize(QSize(scale(kCloseIconSide), scale(kCloseIconSide)));
    close->setFixedSize(kCloseButtonSide, kCloseButtonSide);
    m_row.addWidget(close);
    return close;
}

bool ComposerTopBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_card && event->type() == QEvent::Paint) {
        // Painting on the card is allowed here because its paint event is being delivered. The
        // painter ends with this block, before the card handles the event itself; child widgets
        // paint later, on top.
        QPainter painter(&m_card);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kCardColor)));
        painter.drawRoundedRect(m_card.rect(), scale(kCornerRadius), scale(kCornerRadius));
    }
    return QWidget::eventFilter(watched, event);
}

void ComposerTopBar::paintEvent(QPaintEvent *)
{
    // Only the card shows; the margin around it lets the chat show through.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
