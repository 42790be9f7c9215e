#pragma once

#include <QObject>

class CustomScrollArea;
class QScroller;
class QWidget;
class QtMaterialIconButton;

// The two scroll arrows of a horizontally scrolled market row (a suggestion board, an item
// bar): children of the row, half outside its side edges, shown while the pointer is over a
// row whose content does not fit, each scrolling the row by a fixed step. Owned by the row;
// GUI thread.
class MarketRowArrows : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStep = 300;
    static constexpr int kScrollMs = 500;

    // Hidden arrows over `row`, scrolling `view`.
    MarketRowArrows(QWidget *row, CustomScrollArea *view);

    // Vertically centred, each arrow's centre on its edge of the row.
    void place();
    // Enter: both show when the content is wider than the row. Leave: both hide.
    void showIfScrollable();
    void hide();
    // Resize: both show exactly while the content is wider than the row; then placed.
    void follow();

    QtMaterialIconButton *rightArrow() const { return m_rightArrow; }
    QtMaterialIconButton *leftArrow() const { return m_leftArrow; }
    QScroller *scroller() const { return m_scroller; }

private slots:
    // A step towards the end of the writing in English, towards its start in Persian.
    void arrowRightClicked();
    void arrowLeftClicked();

private:
    QtMaterialIconButton *makeArrow(const QString &icon);
    bool isScrollable() const;
    void scrollBy(int step);

    QWidget *m_row;
    CustomScrollArea *m_view;
    QtMaterialIconButton *m_rightArrow;
    QtMaterialIconButton *m_leftArrow;
    QScroller *m_scroller;
};
