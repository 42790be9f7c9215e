#pragma once

#include <QLabel>
#include <QPixmap>

// A label that shows one picture and acts as a button: a release over it emits clicked(),
// whatever the mouse button; on hover it can lay a second picture, half size on a grey
// disc, over the first. Owned by its parent; GUI thread.
class IconButton : public QLabel
{
    Q_OBJECT
public:
    explicit IconButton(QWidget *parent = nullptr);
    IconButton(const QSize &size, QWidget *parent = nullptr);
    IconButton(const QSize &size, const QString &imagePath, QWidget *parent = nullptr);

    // Takes the widget's device pixel ratio, so the picture shows at its logical size.
    void setPixmap(QPixmap pixmap);
    // Turns hover on.
    void setHoverPixmap(const QPixmap &pixmap);
    void setHoverEnabled(bool enabled);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_hoverPixmap;
    bool m_hoverEnabled = false;
    // The picture as it was when the pointer entered, shown again when it leaves.
    QPixmap m_normalPixmap;
};
