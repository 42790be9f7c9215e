/*
 * Fades a black layer in and out by running one opacity animation forwards or backwards. The shade
 * hides itself after fading out, so it stops catching clicks meant for what lies below.
 */
#include "unused/SPopupBase.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

SPopupBase::SPopupBase(QWidget *parent)
    : QFrame(parent)
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_animation(new QPropertyAnimation(m_effect, QByteArrayLiteral("opacity"), this))
{
    setObjectName(QStringLiteral("SPopupBase"));
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_effect->setOpacity(0);
    setGraphicsEffect(m_effect);
    m_animation->setDuration(FadeDuration);
    m_animation->setEasingCurve(QEasingCurve::OutExpo);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QAbstractAnimation::finished, this, &SPopupBase::animationFinished);
}

void SPopupBase::startShow()
{
    show();
    raise();
    m_animation->setDirection(QAbstractAnimation::Forward);
    m_animation->start();
}

void SPopupBase::startClose()
{
    m_animation->setDirection(QAbstractAnimation::Backward);
    // A fade still running turns round from its present opacity; a finished one runs back from
    // full opacity.
    m_animation->start();
}

void SPopupBase::animationFinished()
{
    // The animation finishes in both directions, and only the one that ends at opacity 0 hides the
    // shade.
    if (qFuzzyIsNull(m_effect->opacity()))
        hide();
}

void SPopupBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Multiplied with the fade effect: halfway, at 0.5, the black is 0.35 opaque.
    painter.setOpacity(ShadeOpacity);
    painter.fillRect(rect(), Qt::black);
}

void SPopupBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
