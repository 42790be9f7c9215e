/*
 * Shows banners one at a time in a strip that is scrolled by whole slide widths. addSlide fills
 * the strip and the indicator row in step, and resizeEvent derives the slide size that the scroll
 * offsets depend on. Arrows, timer and indicator clicks go through moveTo, which records
 * m_currentIndex, starts the scroll and lets afterMove refresh the indicators, the arrows and the
 * timer. While the view's centre is on no screen nothing scrolls: the arrows and the timer leave
 * the index alone, whereas goToSlide still records it.
 */
#include "market/ImageViewSlider.h"

#include "kit/CustomScrollArea.h"
#include "kit/DoubleStateLabel.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "market/BannerImage.h"
#include "market/MarketLook.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScroller>
#include <QVBoxLayout>

namespace {

const QString kRightArrow = QStringLiteral(":/Images/arrow_right.png");
const QString kLeftArrow = QStringLiteral(":/Images/arrow_left.png");
const QString kIndicatorName = QStringLiteral("ImageViewSliderPositionIndicatorCircle");
const QString kActive = QStringLiteral("Active");
const QString kInactive = QStringLiteral("Deactive");
// Slides are made at this size and take the slider's slide size at its first resize.
const QSize kFirstSlideSize(720, 360);
constexpr int kPrimaryRole = 1;
constexpr int kArrowSide = 32;
constexpr int kArrowEdge = 5;
constexpr int kIndicatorSide = 8;
constexpr int kIndicatorSpacing = 4;
constexpr int kIndicatorBottom = 5;
constexpr int kIndicatorBarBottom = 10;
constexpr int kMargin = 6;
constexpr int kSlideRadius = 10;
constexpr int kSlideInset = 3;

} // namespace

// The arrows and the indicator bar are in no layout; place() positions them. They lie over the
// slides because they are made after m_view and Qt stacks later siblings on top, so the order of
// the members in the header matters.
ImageViewSlider::ImageViewSlider(QWidget *parent)
    : QWidget(parent)
    , m_margin(scale(kMargin))
    , m_mainLayout(new QVBoxLayout(this))
    , m_view(new CustomScrollArea(this, false))
    , m_strip(new QWidget)
    , m_slideRow(new QHBoxLayout(m_strip))
    , m_rightArrow(makeArrow(kRightArrow))
    , m_leftArrow(makeArrow(kLeftArrow))
    , m_scroller(QScroller::scroller(m_view))
    , m_indicatorBar(new QWidget(this))
    , m_indicatorRow(new QHBoxLayout(m_indicatorBar))
{
    // Slides run from the right whatever the interface language.
    setLayoutDirection(Qt::RightToLeft);
    // The slider sizes itself from its width; the slides' own sizes never widen it.
    m_mainLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_mainLayout->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    m_mainLayout->setSpacing(0);
    m_slideRow->setContentsMargins(0, 0, 0, 0);
    m_slideRow->setSpacing(0);
    m_strip->setPalette(MarketLook::transparentPalette(m_strip));
    m_view->setWidget(m_strip);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_mainLayout->addWidget(m_view);

    connect(m_rightArrow, &QAbstractButton::clicked, this, &ImageViewSlider::arrowRightClicked);
    connect(m_leftArrow, &QAbstractButton::clicked, this, &ImageViewSlider::arrowLeftClicked);

    m_indicatorBar->setPalette(MarketLook::transparentPalette(m_indicatorBar));
    m_indicatorRow->setContentsMargins(0, 0, 0, scale(kIndicatorBottom));
    m_indicatorRow->setSpacing(scale(kIndicatorSpacing));
    connect(&m_slideTimer, &QTimer::timeout, this, &ImageViewSlider::timerTimeOut);
    place();
}

QtMaterialIconButton *ImageViewSlider::makeArrow(const QString &icon)
{
    auto *arrow = new QtMaterialIconButton(icon, this);
    arrow->setIconSize(scale(QSize(kArrowSide, kArrowSide)));
    arrow->setFixedSize(scale(QSize(kArrowSide, kArrowSide)));
    arrow->setRole(kPrimaryRole);
    arrow->setBackgroundColor(QColor(0, 0, 0, 255));
    arrow->hide();
    return arrow;
}

// Counts layout items, so the row must hold nothing but banners: a spacer would shift the indexes
// and make slide() return null inside the resize loop.
int ImageViewSlider::slideCount() const
{
    return m_slideRow->count();
}

BannerImage *ImageViewSlider::slide(int index) const
{
    QLayoutItem *item = m_slideRow->itemAt(index);
    return item ? qobject_cast<BannerImage *>(item->widget()) : nullptr;
}

QLabel *ImageViewSlider::indicator(int index) const
{
    QLayoutItem *item = m_indicatorRow->itemAt(index);
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

void ImageViewSlider::addSlide(QString imageUrl, QString action, QString actionData)
{
    auto *banner = new BannerImage(imageUrl, kFirstSlideSize, this, scale(kSlideRadius), scale(kSlideInset));
    banner->setAction(action, actionData);
    if (m_slideSize.isValid())
        banner->setBannerSize(m_slideSize);
    auto *indicator = new DoubleStateLabel(this);
    indicator->setFixedSize(scale(QSize(kIndicatorSide, kIndicatorSide)));
    indicator->setObjectName(kIndicatorName);
    indicator->installEventFilter(this);

    m_slideRow->addWidget(banner);
    m_indicatorRow->addWidget(indicator);
    place();
    updateIndicators();

    m_bannerOfIndicator.insert(indicator, banner);
    // The number equals the banner's position in the row because slides are only appended, which
    // is why eventFilter can use it as an index. Inserting or removing a slide would need a
    // renumbering.
    m_numberOfBanner.insert(banner, m_nextSlideNumber++);

    if (slideCount() > 1 && !m_slideTimer.isActive()) {
        m_slideTimer.setInterval(m_interval);
        m_slideTimer.start();
    }
}

bool ImageViewSlider::isOnScreen() const
{
    return QGuiApplication::screenAt(m_view->mapToGlobal(m_view->rect().center())) != nullptr;
}

void ImageViewSlider::moveTo(int index)
{
    m_currentIndex = index;
    // At a slide width of 708, slide 2 is scrolled to 1416; the row's zero margins and spacing
    // keep this product exact.
    m_scroller->scrollTo(QPointF(index * m_slideSize.width(), 0), kMoveMs);
    afterMove();
}

void ImageViewSlider::goToSlide(int index)
{
    // Kept even when off screen, so the goToSlide at the end of a later resizeEvent can scroll
    // there. The index is not checked against slideCount(), so the caller must pass an existing
    // slide.
    m_currentIndex = index;
    if (isOnScreen())
        moveTo(index);
}

void ImageViewSlider::arrowRightClicked()
{
    if (slideCount() > 0 && isOnScreen())
        moveTo(m_currentIndex == 0 ? slideCount() - 1 : m_currentIndex - 1);
}

void ImageViewSlider::arrowLeftClicked()
{
    if (slideCount() > 0 && isOnScreen())
        moveTo(m_currentIndex >= slideCount() - 1 ? 0 : m_currentIndex + 1);
}

void ImageViewSlider::timerTimeOut()
{
    // With three slides: from 0 and 1 it steps forward; at 2 it turns back, giving 1, then 0;
    // there this test fails, m_backwards is cleared and the next step is to 1 again.
    if (m_backwards && m_currentIndex > 0) {
        arrowRightClicked();
        return;
    }
    m_backwards = false;
    if (m_currentIndex < slideCount() - 1) {
        arrowLeftClicked();
    } else {
        m_backwards = true;
        arrowRightClicked();
    }
}

void ImageViewSlider::afterMove()
{
    updateIndicators();
    // Starting a running timer begins its interval anew, so a slide reached by hand stays for the
    // full time. The test keeps a slider with one slide from starting the show.
    if (m_slideTimer.isActive())
        m_slideTimer.start();
    updateArrows();
}

void ImageViewSlider::updateIndicators()
{
    for (int i = 0; i < m_indicatorRow->count(); ++i) {
        if (auto *label = qobject_cast<DoubleStateLabel *>(indicator(i))) {
            label->setState(i == m_currentIndex ? kActive : kInactive);
            label->update();
        }
    }
}

void ImageViewSlider::updateArrows()
{
    const bool shown = slideCount() > 0 && m_hovered;
    m_rightArrow->setVisible(shown);
    m_leftArrow->setVisible(shown);
}

void ImageViewSlider::place()
{
    const int arrowY = (height() - m_rightArrow->height()) / 2;
    m_rightArrow->move(width() - m_rightArrow->width() - scale(kArrowEdge), arrowY);
    m_leftArrow->move(scale(kArrowEdge), arrowY);
    m_indicatorBar->adjustSize();
    m_indicatorBar->move((width() - m_indicatorBar->width()) / 2,
                         height() - m_indicatorBar->height() - scale(kIndicatorBarBottom));
}

bool ImageViewSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = qobject_cast<QLabel *>(watched);
        // An object without a banner gives null here and changes nothing; the event is passed on
        // either way.
        if (BannerImage *banner = m_bannerOfIndicator.value(label))
            goToSlide(m_numberOfBanner.value(banner));
    }
    return QWidget::eventFilter(watched, event);
}

void ImageViewSlider::enterEvent(QEvent *event)
{
    m_hovered = true;
    updateArrows();
    QWidget::enterEvent(event);
}

void ImageViewSlider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateArrows();
    QWidget::leaveEvent(event);
}

void ImageViewSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_width = width();
    // The height is half the width: 720 gives 720 x 360 and, with an unscaled margin of 6, slides
    // of 708 x 348. Fixing the size may bring a nested resize of the same width, which finds the
    // size settled and goes no deeper.
    setFixedSize(m_width, m_width / 2);
    m_slideSize = QSize(m_width - 2 * m_margin, m_width / 2 - 2 * m_margin);
    for (int i = 0; i < slideCount(); ++i)
        slide(i)->setBannerSize(m_slideSize);
    place();
    goToSlide(m_currentIndex);
}

void ImageViewSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
