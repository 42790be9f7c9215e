#pragma once

#include <QWidget>

// The base of every popup page shown by the popup manager or a dialog manager: it tells
// its layer when it hides or changes size, and keeps left clicks inside it from reaching
// the layer behind. Owned by the page's creator; GUI thread.
class AbstractPopUp : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractPopUp(QWidget *parent = nullptr);

signals:
    void popUpHide();
    void popUpResize();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The page's card: the theme's "recycler_view_background_color" in an antialiased
    // rounded rectangle over the whole page, without outline; radius in unscaled pixels.
    void paintCard(int radius);
};
