/*
 * Builds a titled sheet with scrolling content in a popup window of its own, which slides and
 * fades in and leaves the same way. Opening fixes the width, fits the height to the parent,
 * centres the sheet and only then animates, because the animation takes the current position as
 * its target. Closing plays the same animation backwards and closes the window at its end. However
 * the window gets hidden, the hide event is where the closing is announced.
 */
#include "unused/SPopupMainFrame.h"

#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char kCloseIcon[] = ":/Images/close.png";
const char kBackgroundColor[] = "recycler_view_background_color";
const int kTitleFontSize = 22;
const int kCloseIconSide = 32;
const int kPrimaryRole = 1;
const int kContentSpacing = 3;

} // namespace

SPopupMainFrame::SPopupMainFrame(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_title(new QLabel)
    , m_close(new QtMaterialIconButton(QString::fromLatin1(kCloseIcon)))
    , m_scroll(new QScrollArea)
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
    , m_animation(new QParallelAnimationGroup(this))
{
    auto *header = new QWidget;
    header->setAttribute(Qt::WA_TranslucentBackground);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    header->setLayoutDirection(Qt::RightToLeft);
    m_title->setObjectName(QStringLiteral("AccentColoredText"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Fonts::getFont(kTitleFontSize, false));
    m_close->setRole(kPrimaryRole);
    m_close->setIconSize(scale(QSize(kCloseIconSide, kCloseIconSide)));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->addWidget(m_title);
    headerRow->addStretch();
    headerRow->addWidget(m_close);

    m_content->setMinimumWidth(ContentMinimumWidth);
    m_contentLayout->setContentsMargins(kContentSpacing, kContentSpacing, kContentSpacing, kContentSpacing);
    m_contentLayout->setSpacing(kContentSpacing);
    m_scroll->setWidget(m_content);
    // Lets the content follow the width of the viewport; with the horizontal bar off, wider
    // content could not be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);

    auto *column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addWidget(m_scroll);

    // The order matters: startShow takes animation 0 as the slide and animation 1 as the fade.
    for (const char *property : {"pos", "windowOpacity"}) {
        auto *part = new QPropertyAnimation(this, property, m_animation);
        part->setDuration(AnimationDuration);
        part->setEasingCurve(QEasingCurve::OutExpo);
        m_animation->addAnimation(part);
    }
    connect(m_close, &QAbstractButton::clicked, this, &SPopupMainFrame::startClose);
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        // The group also finishes after opening; only a backward run may close the window.
        if (m_animation->direction() == QAbstractAnimation::Backward)
            showEnd();
    });
}

void SPopupMainFrame::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SPopupMainFrame::title() const
{
    return m_title->text();
}

void SPopupMainFrame::addWidget(QWidget *widget)
{
    m_contentLayout->addWidget(widget);
}

void SPopupMainFrame::addLayout(QLayout *layout)
{
    m_contentLayout->addLayout(layout);
}

void SPopupMainFrame::open()
{
    // Makes the sheet at least as wide as its content needs, since it does not scroll sideways.
    setMinimumWidth(qMax(m_content->minimumWidth(), m_content->minimumSizeHint().width()));
    fitToParent();
    centreInParent();
    startShow();
}

void SPopupMainFrame::fitToParent()
{
    adjustSize();
    const QWidget *owner = parentWidget();
    if (!owner)
        return;
    // The scroll area takes up the excess: with a parent 600 high and a wish for 900, the sheet
    // becomes 600 high and its content scrolls.
    m_scroll->setMaximumHeight(owner->height());
    resize(width(), qMin(sizeHint().height(), owner->height()));
}

void SPopupMainFrame::centreInParent()
{
    const QWidget *owner = parentWidget();
    if (!owner)
        return;
    // A popup is a window of its own: its position is on the screen.
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    // Half the size back from the centre: a 400 x 300 sheet around (800, 500) is put at (600,
    // 350).
    move(centre - QPoint(width() / 2, height() / 2));
}

// Slides to wherever the sheet stands when called, so it has to be centred first. The start lies
// SlideOffset pixels up and to the left of that.
void SPopupMainFrame::startShow()
{
    const QPoint target = pos();
    auto *slide = static_cast<QPropertyAnimation *>(m_animation->animationAt(0));
    auto *fade = static_cast<QPropertyAnimation *>(m_animation->animationAt(1));
    slide->setStartValue(target - QPoint(SlideOffset, SlideOffset));
    slide->setEndValue(target);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Made transparent and moved to the start before show(), or the sheet would flash at its final
    // place for a moment.
    setWindowOpacity(0.0);
    move(slide->startValue().toPoint());
    // Marks the opening as one that hideEvent has to announce.
    m_open = true;
    show();
    raise();
    m_animation->setDirection(QAbstractAnimation::Forward);
    m_animation->start();
    emit popupOpened();
}

void SPopupMainFrame::startClose()
{
    // Uses the values set by the last startShow, so the sheet fades while sliding back to its
    // starting offset.
    m_animation->setDirection(QAbstractAnimation::Backward);
    m_animation->start();
}

void SPopupMainFrame::showEnd()
{
    lower();
    // Closing hides the window, and the hide event then emits popupClosed.
    close();
}

void SPopupMainFrame::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Qt closes a popup window by itself on a press outside it, without startClose, so the signal
    // is sent from here. The flag limits it to one signal for each opening.
    if (!m_open)
        return;
    m_open = false;
    // A sheet hidden in mid-animation would otherwise go on being moved and faded.
    m_animation->stop();
    emit popupClosed();
}

void SPopupMainFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QString::fromLatin1(kBackgroundColor)));
}
