/*
 * Builds the rows of a list in four kinds, chosen by constructor, and turns mouse input on them
 * into ripples, a hover fade and menuClicked. A press starts the ripple; the release decides
 * whether the row was chosen and sends its id. Only the normal row has a hover machine, whose
 * opacity paintEvent() turns into the background, so the other kinds paint none. Each constructor
 * hides the child it does not use.
 */
#include "kit/MenuItem.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRippleOverlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

const char kLabelName[] = "PrimaryColoredText";
const char kHoverColor[] = "recycler_item_hover";
constexpr int kIconSide = 20;
// Unscaled, as the rows have always been.
constexpr int kGap = 10;

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

MenuItem::MenuItem(const QString &text, const QString &iconPath, const QString &id, QWidget *parent)
    : QWidget(parent)
    , m_type(NormalRow)
    , m_id(id)
    , m_label(this)
    , m_line(this)
{
    // A row is found by its id.
    setObjectName(id);
    // The line is a child left out of this layout: not hidden, it would appear over the row's
    // corner.
    m_line.hide();
    QHBoxLayout *layout = rowLayout(this);
    layout->addSpacing(kGap);
    const QSize iconSize(scale(kIconSide), scale(kIconSide));
    m_icon = new IconViewer(iconPath, iconSize, this);
    m_icon->setFixedSize(iconSize);
    // The row takes every press, so its ripple runs wherever the user presses.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_icon);
    layout->addSpacing(kGap);
    setupLabel(text);
    // The title row's label gets no such name, so a style rule written for it reaches normal rows
    // only.
    m_label.setObjectName(QLatin1String(kLabelName));
    m_label.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The label and the line are members as well as children: they are destroyed before the
    // QWidget base deletes its children, so neither is freed twice.
    layout->addWidget(&m_label);
    LanguageManager::setLayoutDirection(this);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverDuration);
    m_hoverMachine->setupProperties();
    m_hoverMachine->start();
    m_rippleOverlay = new QtMaterialRippleOverlay(this);
}

// m_id stays empty here, so a click on a title is reported with an empty id.
MenuItem::MenuItem(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_type(TitleRow)
    , m_label(this)
    , m_line(this)
{
    m_line.hide();
    QHBoxLayout *layout = rowLayout(this);
    layout->addSpacing(kGap);
    setupLabel(text);
    layout->addWidget(&m_label);
    m_rippleOverlay = new QtMaterialRippleOverlay(this);
}

MenuItem::MenuItem(bool withLine, QWidget *parent)
    : QWidget(parent)
    , m_type(withLine ? SeparatorRow : EmptyRow)
    , m_label(this)
    , m_line(this)
{
    m_label.hide();
    if (withLine) {
        m_line.setFrameShape(QFrame::HLine);
        m_line.setFrameShadow(QFrame::Plain);
        rowLayout(this)->addWidget(&m_line);
    } else {
        m_line.hide();
    }
    // mousePressEvent() uses the overlay without a check, so even a separator or an empty row
    // needs one.
    m_rippleOverlay = new QtMaterialRippleOverlay(this);
}

void MenuItem::setupLabel(const QString &text)
{
    m_label.setText(text);
    m_label.setFont(Fonts::getFont(MENU_FONT_SIZE, false));
}

void MenuItem::setText(const QString &text)
{
    m_label.setText(text);
}

void MenuItem::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, since it would ignore the press: an accepted press makes Qt
    // send this row the release too, even one outside it.
    m_rippleOverlay->addRowRipple(event->localPos().toPoint());
}

void MenuItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Both far edges count as inside: a release on the last pixel column still chooses.
    const int x = qRound(event->localPos().x());
    const int y = qRound(event->localPos().y());
    // For a row 200 wide, 200.4 rounds to 200 and chooses, while 200.5 rounds to 201 and does not.
    if (x < 0 || x > width() || y < 0 || y > height())
        return;
    // A release of any button gets here; the receiver can tell them apart by the event, which is
    // valid only during the call.
    emit menuClicked(m_id, event);
}

void MenuItem::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void MenuItem::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void MenuItem::paintEvent(QPaintEvent *)
{
    if (!m_hoverMachine)
        return;
    QPainter painter(this);
    painter.setOpacity(m_hoverMachine->overlayOpacity());
    QColor hover = ThemeHandler::instance()->getColor(QLatin1String(kHoverColor));
    // The theme colour's own alpha is dropped, so the fade depends on the painter's opacity alone.
    hover.setAlpha(255);
    painter.fillRect(rect(), hover);
}
