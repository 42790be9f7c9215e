#pragma once

#include "model/sticker/StickerBanner.h"

#include <QFrame>
#include <QList>
#include <QTimer>
#include <QVariant>

class BannerLoaderWidget;
class QVariantAnimation;

// The strip of banners at the top of the sticker market: the banners lie on one spot and,
// every ten seconds, the one on top slides out to the right while the next slides in from
// the left, the first again after the last, without end. Lives as long as the market; GUI
// thread.
class BannersWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kBaseWidth = 400;
    static constexpr int kBaseHeight = kBaseWidth / 3;
    static constexpr int kSlideIntervalMs = 10000;
    static constexpr int kSlideMs = 400;

    explicit BannersWidget(QWidget *parent = nullptr);

    // Appends a widget for each banner not shown yet (a "BannerId" already there is not
    // added again), then brings the first banner back on top and starts the slides from it.
    void setBanners(const QList<StickerBanner> &banners);
    // Counts slides from the first banner again and starts the timer when it is not running.
    void startSliding();

    QList<BannerLoaderWidget *> banners() const { return m_banners; }
    // Slides done since the banners were last set.
    int currentIndex() const { return m_currentIndex; }
    const QTimer &slideTimer() const { return m_timer; }
    QVariantAnimation *animation() const { return m_animation; }
    BannerLoaderWidget *outgoing() const { return m_outgoing; }
    BannerLoaderWidget *incoming() const { return m_incoming; }

public slots:
    // One slide; nothing with fewer than two banners.
    void slideOne();
    void animationValueChanged(const QVariant &var);

private:
    bool isShown(const QString &bannerId) const;

    QList<BannerLoaderWidget *> m_banners;
    int m_currentIndex = 0;
    QTimer m_timer;
    BannerLoaderWidget *m_outgoing = nullptr;
    BannerLoaderWidget *m_incoming = nullptr;
    QVariantAnimation *m_animation;
};
