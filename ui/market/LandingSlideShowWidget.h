#pragma once

#include <QString>
#include <QWidget>

class BannerImage;
class QHBoxLayout;
class QVBoxLayout;

// A market row of two rounded banners side by side, sized as shares of the row's width by
// the proportions of a tile-row type; entries after the second are not shown. Built by the
// market page for a landing row; GUI thread.
class LandingSlideShowWidget : public QWidget
{
    Q_OBJECT

public:
    // The row's margins and the gap between its banners, in plain pixels.
    static constexpr int kMargin = 5;
    // The width the first banners are made for, before the row's first resize.
    static constexpr int kFirstWidth = 512;

    explicit LandingSlideShowWidget(QWidget *parent = nullptr);

    void addCategoryBanner(const QString &image, const QString &action, const QString &actionData, int tileRowType);

    int bannerCount() const;
    BannerImage *banner(int index) const;

signals:
    // Carries the clicked banner's id; nothing in the program listens.
    void bannerClicked(QString id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_outerLayout;
    QHBoxLayout *m_bannerLayout;
    int m_margin = kMargin;
    int m_availableWidth = 0;
    int m_tileRowType = 0;
};
