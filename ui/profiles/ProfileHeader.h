#pragma once

#include <QWidget>

class QHBoxLayout;
class QtMaterialIconButton;

// The strip at the top of every profile page: a close button at the start and the page's
// own buttons at the far end; a left click anywhere on it closes the page. While the mouse
// is over it the whole application shows the pointing hand, which the header puts back
// when the mouse leaves or the header hides. Owned by its page; GUI thread.
class ProfileHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileHeader(QWidget *parent);

    // Adds w at the far end of the strip, opposite the close button.
    void addWidget(QWidget *w);
    QtMaterialIconButton *closeButton() const { return m_closeButton; }

signals:
    void backClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restoreCursor();

    QtMaterialIconButton *m_closeButton;
    QHBoxLayout *m_layout;
    // Whether this header's override cursor is on the application's stack.
    bool m_cursorSet = false;
};
