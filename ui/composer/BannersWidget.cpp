#include "composer/BannersWidget.h"

#include "composer/BannerLoaderWidget.h"
#include "kit/UiScale.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>

BannersWidget::BannersWidget(QWidget *parent)
    : QFrame(parent)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(scale(kBaseWidth), scale(kBaseHeight));
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &BannersWidget::slideOne);
    m_animation->setEasingCurve(QEasingCurve::OutExpo);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &BannersWidget::animationValueChanged);
}

bool BannersWidget::isShown(const QString &bannerId) const
{
    return !bannerId.isEmpty() && std::any_of(m_banners.cbegin(), m_banners.cend(), [&](const BannerLoaderWidget *shown) {
        return shown->banner().bannerId() == bannerId;
    });
}

void BannersWidget::setBanners(const QList<StickerBanner> &banners)
{
    // Every opening of the market asks for the banners again; those already here stay
    // single, so the slides do not repeat them.
    for (const StickerBanner &banner : banners) {
        if (isShown(banner.bannerId()))
            continue;
        auto *widget = new BannerLoaderWidget(this);
        widget->setFixedSize(size());
        widget->move(0, 0);
        widget->setBanner(banner, size());
        widget->show();
        m_banners.append(widget);
    }
    if (m_banners.isEmpty())
        return;
    // The first banner may have slid out earlier: it comes back into place before it is
    // raised, so the strip shows it until the next slide.
    m_banners.first()->move(0, 0);
    m_banners.first()->raise();
    startSliding();
}

void BannersWidget::startSliding()
{
    m_currentIndex = 0;
    if (!m_timer.isActive())
        m_timer.start(kSlideIntervalMs);
}

void BannersWidget::slideOne()
{
    const int count = m_banners.size();
    if (count < 2)
        return;
    m_outgoing = m_banners.at(m_currentIndex % count);
    ++m_currentIndex;
    m_incoming = m_banners.at(m_currentIndex % count);
    m_outgoing->raise();
    m_incoming->raise();
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(double(width()));
    m_animation->setDuration(kSlideMs);
    m_animation->start();
}

void BannersWidget::animationValueChanged(const QVariant &var)
{
    if (!m_outgoing || !m_incoming)
        return;
    const int x = var.toInt();
    m_outgoing->move(x, 0);
    m_incoming->move(x - m_incoming->width(), 0);
}
