/*
 * Slides pages by animating the positions of two of them together. The next and previous calls
 * pick an index, slideInIdx wraps it, and slideInWidget places the new page outside the frame and
 * starts both moves. The stack's own index changes in animationDoneSlot, once both have ended;
 * until then m_active turns further slides away.
 */
#include "kit/SlidingStackedWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

SlidingStackedWidget::SlidingStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

void SlidingStackedWidget::setSpeed(int speed)
{
    m_speed = speed;
}

void SlidingStackedWidget::setAnimation(QEasingCurve::Type animationType)
{
    m_animationType = animationType;
}

void SlidingStackedWidget::setVerticalMode(bool vertical)
{
    m_vertical = vertical;
}

void SlidingStackedWidget::setWrap(bool wrap)
{
    m_wrap = wrap;
}

void SlidingStackedWidget::slideInNext()
{
    const int now = currentIndex();
    if (m_wrap || now < count() - 1)
        slideInIdx(now + 1);
}

void SlidingStackedWidget::slideInPrev()
{
    const int now = currentIndex();
    if (m_wrap || now > 0)
        slideInIdx(now - 1);
}

void SlidingStackedWidget::slideInIdx(int idx, SlidingStackedWidget::t_direction direction)
{
    if (count() == 0)
        return;
    // A wrap sets the direction itself, because Automatic compares indexes and would slide
    // backwards: with 3 pages, next from page 2 asks for 3, which becomes 0.
    if (idx >= count()) {
        direction = m_vertical ? TopToBottom : RightToLeft;
        idx = idx % count();
    } else if (idx < 0) {
        direction = m_vertical ? BottomToTop : LeftToRight;
        // The remainder keeps its sign in C++: with 3 pages, -1 stays -1 until count() is added,
        // giving 2.
        idx = ((idx % count()) + count()) % count();
    }
    slideInWidget(widget(idx), direction);
}

void SlidingStackedWidget::slideInWidget(QWidget *next, t_direction direction)
{
    if (m_active)
        return;
    m_active = true;
    const int now = currentIndex();
    const int nextIndex = indexOf(next);
    if (now == nextIndex) {
        m_active = false;
        return;
    }
    if (direction == Automatic) {
        if (now < nextIndex)
            direction = m_vertical ? TopToBottom : RightToLeft;
        else
            direction = m_vertical ? BottomToTop : LeftToRight;
    }
    const int frameWidth = frameRect().width();
    const int frameHeight = frameRect().height();
    next->setGeometry(0, 0, frameWidth, frameHeight);
    QPoint offset;
    switch (direction) {
    case LeftToRight: offset = QPoint(frameWidth, 0); break;
    case RightToLeft: offset = QPoint(-frameWidth, 0); break;
    case TopToBottom: offset = QPoint(0, frameHeight); break;
    case BottomToTop: offset = QPoint(0, -frameHeight); break;
    case Automatic: break;
    }
    QWidget *current = widget(now);
    const QPoint pnext = next->pos();
    m_pnow = current->pos();
    // RightToLeft in a 400-wide frame has the offset (-400, 0), so the new page starts at x = 400
    // and ends at 0.
    next->move(pnext - offset);
    next->show();
    next->raise();

    auto *group = new QParallelAnimationGroup(this);
    auto addMove = [this, group](QWidget *page, const QPoint &from, const QPoint &to) {
        auto *animation = new QPropertyAnimation(page, "pos", group);
        animation->setDuration(m_speed);
        animation->setEasingCurve(m_animationType);
        animation->setStartValue(from);
        animation->setEndValue(to);
        group->addAnimation(animation);
    };
    addMove(current, m_pnow, m_pnow + offset);
    addMove(next, pnext - offset, pnext);
    connect(group, &QParallelAnimationGroup::finished, this, &SlidingStackedWidget::animationDoneSlot);
    m_now = now;
    m_next = nextIndex;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

// m_now and m_next are indexes taken at the start, so pages must not be removed or reordered
// during a slide. The old page is hidden before it returns to its place, or it would cover the new
// one.
void SlidingStackedWidget::animationDoneSlot()
{
    setCurrentIndex(m_next);
    QWidget *old = widget(m_now);
    old->hide();
    old->move(m_pnow);
    // Cleared before the signal, so a slot may start the next slide at once.
    m_active = false;
    emit animationFinished();
}
