#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

class QtMaterialRippleOverlay;
class StaticFile;
class WaitingSpinnerWidget;

// A market picture with rounded corners, fetched by URL, that runs its market action when
// clicked: a slide of the slider, a category page's header, a banner of a slide-show row.
// The rounded picture is made once per received picture at its own size and only rescaled
// when the banner is resized. Owned by its parent; GUI thread.
class BannerImage : public QLabel
{
    Q_OBJECT

public:
    // An empty URL shows no picture: the banner hides itself.
    BannerImage(QString imageUrl, QSize size, QWidget *parent, int cornerRadius, int inset);

    // Stores the action; any code but "NONE" and the empty one makes the banner clickable
    // for good.
    void setAction(QString action, QString actionData);
    // The banner's fixed size; the rounded picture is rescaled to it.
    void setBannerSize(QSize size);
    void showLoadingSign();
    void hideLoadingSign();
    // The local path of the shown picture; what onClick carries.
    QString id() const { return m_id; }

    bool isClickable() const { return m_clickable; }
    // The rounded picture at the received picture's pixel size; null before it arrived.
    QPixmap preparedPicture() const { return m_prepared; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }

    // The picture on a transparent canvas of its own size, inside a rounded rectangle
    // `inset` from every edge, filled from the picture scaled to the screen's pixel ratio
    // `dpr` (and marked with it, so that it fills the rectangle at any ratio).
    static QPixmap roundedCanvas(const QImage &image, int inset, int radius, qreal dpr);

signals:
    void onClick(QString id);

public slots:
    void imageReady(QImage image);
    // A failed or cancelled download changes nothing: the sign keeps turning.
    void downloadError(QString error);
    void downloadCanceled();
    void updateLoadingSignColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void centreLoadingSign();

    int m_drawingInset = 0;
    int m_drawingXRadius = 0;
    int m_drawingYRadius = 0;
    QPixmap m_prepared;
    QString m_picturePath;
    QString m_id;
    bool m_clickable = false;
    WaitingSpinnerWidget *m_loadingSign;
    StaticFile *m_file = nullptr;
    QSize m_currentSize;
    int m_cornerRadius;
    int m_inset;
    QString m_action;
    QString m_actionData;
    QtMaterialRippleOverlay *m_rippleOverlay;
};
