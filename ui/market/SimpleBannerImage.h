#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>

class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;
class StaticFile;
class WaitingSpinnerWidget;

// One plain market picture fetched by URL: the wide banner of a banner row (mode 0, as high
// as a share of its width) or a picture of an item bar (mode 1, a multiple of its height
// wide, with a hover veil). Turns a loading sign until the picture is there; a click runs
// its market action. Owned by the market page or the item bar; GUI thread.
class SimpleBannerImage : public QLabel
{
    Q_OBJECT

public:
    enum Mode { Banner = 0, ItemBarPicture = 1 };
    // The server's sizes are held to these ranges before they size a picture.
    static constexpr int kMinHeightPercent = 1;
    static constexpr int kMaxHeightPercent = 200;
    static constexpr int kMinWidthFactor = 1;
    static constexpr int kMaxWidthFactor = 20;
    static constexpr int kHoverMs = 150;

    // sizeValue: in mode 0 the height in percent of the usable width, in mode 1 the width as
    // a multiple of the height. An empty URL asks for nothing and the sign keeps turning.
    SimpleBannerImage(const QString &imageUrl, int sizeValue, int mode, QWidget *parent = nullptr);

    // Any code but "NONE" and the empty one makes the picture clickable for good.
    void setAction(const QString &action, const QString &actionData);

    static int clampedHeightPercent(int heightPercent);
    static int clampedWidthFactor(int widthFactor);

    bool isClickable() const { return m_clickable; }
    int sizeValue() const { return m_sizeValue; }
    QSize targetSize() const { return m_targetSize; }
    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }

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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();
    void clipRipples();

    WaitingSpinnerWidget *m_loadingSign;
    bool m_clickable = false;
    StaticFile *m_file;
    QString m_action;
    QString m_actionData;
    QSize m_targetSize{-1, -1};
    QPixmap m_picture;
    int m_sizeValue;
    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
    QtMaterialRippleOverlay *m_rippleOverlay;
    int m_mode;
};
