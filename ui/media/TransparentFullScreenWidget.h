#pragma once

#include <QPointer>
#include <QWidget>

class QtMaterialIconButton;

// A frameless full-screen popup that dims the screen, carries a close button in its top-right
// corner and keeps one widget centred in it; a left click anywhere or Esc closes it. The
// central widget is referred to, not owned, and is forgotten when it is destroyed. GUI thread.
class TransparentFullScreenWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentFullScreenWidget(QWidget *parent = nullptr);

    // Takes w as a child, raised and centred.
    void setCentralWidget(QWidget *w);
    QWidget *centralWidget() const { return m_centralWidget; }
    QtMaterialIconButton *closeButton() const { return m_closeButton; }

signals:
    // A left click or Esc; the close button closes without it.
    void closed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QtMaterialIconButton *m_closeButton = nullptr;
    QPointer<QWidget> m_centralWidget;
};
