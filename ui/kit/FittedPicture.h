#pragma once

#include <QPixmap>
#include <QWidget>

// A picture drawn whole inside whatever room its layout gives it: at its own size when there
// is room, scaled down with its aspect kept when there is less, never cropped. Owned by its
// parent widget; GUI thread.
class FittedPicture : public QWidget
{
    Q_OBJECT
public:
    explicit FittedPicture(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }
    void clear();
    // Where the picture is drawn now, in the widget's coordinates.
    QRect pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
