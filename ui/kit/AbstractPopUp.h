#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;

// The base of every popup page shown by the popup manager or a dialog manager: it tells
// its layer when it hides or changes size, and keeps left clicks inside it from reaching
// the layer behind. Owned by the page's creator; GUI thread.
class AbstractPopUp : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractPopUp(QWidget *parent = nullptr);

    // The button Enter presses while the page has the keyboard and the field holding it
    // leaves the key alone (a one-line field does): the page's confirming button. None by
    // default.
    void setDefaultButton(QAbstractButton *button);

signals:
    void popUpHide();
    void popUpResize();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The page's card: the theme's "recycler_view_background_color" in an antialiased
    // rounded rectangle over the whole page, without outline; radius in unscaled pixels.
    void paintCard(int radius);

private:
    QPointer<QAbstractButton> m_defaultButton;
};
