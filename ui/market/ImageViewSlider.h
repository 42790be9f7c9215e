#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

class BannerImage;
class CustomScrollArea;
class QHBoxLayout;
class QLabel;
class QScroller;
class QVBoxLayout;
class QtMaterialIconButton;

// The picture slider of a market row: rounded banners side by side in a horizontally
// scrolled strip, one visible at a time, moved by a back-and-forth timer, two arrows shown
// on hover and a row of position indicators. Owned by the market page; GUI thread.
class ImageViewSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDefaultIntervalMs = 4000;
    static constexpr int kMoveMs = 500;

    explicit ImageViewSlider(QWidget *parent = nullptr);

    // The slide timer's interval once it starts; set before the first slide.
    void setInterval(int ms) { m_interval = ms; }
    // Appends a slide; from the second on, the slide show runs.
    void addSlide(QString imageUrl, QString action, QString actionData);
    // Scrolls to the slide and restarts the full interval.
    void goToSlide(int index);

    int currentIndex() const { return m_currentIndex; }
    int slideCount() const;
    QSize slideSize() const { return m_slideSize; }
    BannerImage *slide(int index) const;
    QLabel *indicator(int index) const;
    QtMaterialIconButton *rightArrow() const { return m_rightArrow; }
    QtMaterialIconButton *leftArrow() const { return m_leftArrow; }
    QScroller *scroller() const { return m_scroller; }
    const QTimer &slideTimer() const { return m_slideTimer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // The previous slide, wrapping to the last.
    void arrowRightClicked();
    // The next slide, wrapping to the first.
    void arrowLeftClicked();
    // One step of the show: 0, 1, 2, 1, 0, 1, ...
    void timerTimeOut();

private:
    QtMaterialIconButton *makeArrow(const QString &icon);
    void moveTo(int index);
    void afterMove();
    void updateIndicators();
    void updateArrows();
    void place();
    bool isOnScreen() const;

    int m_width = 0;
    int m_margin;
    QSize m_slideSize{-1, -1};
    QVBoxLayout *m_mainLayout;
    CustomScrollArea *m_view;
    QWidget *m_strip;
    QHBoxLayout *m_slideRow;
    QtMaterialIconButton *m_rightArrow;
    QtMaterialIconButton *m_leftArrow;
    QScroller *m_scroller;
    QWidget *m_indicatorBar;
    QHBoxLayout *m_indicatorRow;
    int m_currentIndex = 0;
    int m_nextSlideNumber = 0;
    QHash<QLabel *, BannerImage *> m_bannerOfIndicator;
    QHash<BannerImage *, int> m_numberOfBanner;
    QTimer m_slideTimer;
    bool m_backwards = false;
    int m_interval = kDefaultIntervalMs;
    bool m_hovered = false;
};
