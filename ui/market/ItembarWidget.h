#pragma once

#include <QWidget>

class CustomScrollArea;
class MarketRowArrows;
class QHBoxLayout;
class QVBoxLayout;

// The item bar of the market: a horizontally scrolled strip of small pictures, as high as a
// share of a fixed reference width, with scroll arrows while the pointer is over a strip
// that does not fit. Built by the market page for a landing row; GUI thread.
class ItembarWidget : public QWidget
{
    Q_OBJECT

public:
    // The width the server's height percentages refer to, before scaling.
    static constexpr int kReferenceWidth = 800;

    explicit ItembarWidget(QWidget *parent = nullptr);

    // The row's height in percent of the reference width, held to 1 to 200.
    void setHeightPercent(int heightPercent);
    int heightPercent() const { return m_heightPercent; }
    // The bar's own height for its percentage.
    int barHeight() const;
    // Appends the picture, as high as the bar less its edges.
    void addItem(QWidget *item);

    CustomScrollArea *view() const { return m_view; }
    MarketRowArrows *arrows() const { return m_arrows; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CustomScrollArea *m_view;
    QWidget *m_content;
    QVBoxLayout *m_outerLayout;
    QHBoxLayout *m_contentLayout;
    MarketRowArrows *m_arrows;
    int m_heightPercent = 0;
};
