#pragma once

#include "media/TransparentFullScreenWidget.h"

#include <QImage>
#include <QSize>
#include <QString>

class QLabel;

// The full-screen picture view: a received picture, or an avatar body until it hands over
// its full picture. Pictures are decoded at the size they are shown, and ones above the file
// layer's pixel limit are refused before any pixel memory is taken. One process-wide
// window, created on first use, hidden rather than closed; GUI thread.
class Viewer : public TransparentFullScreenWidget
{
    Q_OBJECT

public:
    // Share of the screen's width and height a picture may take.
    static constexpr double kFitShare = 0.85;

    static Viewer *instance();
    static void deleteInstance();

    // Shows `body` (an avatar body) in the middle; its signal `resized(QImage)` replaces it
    // with the picture. The body's type is checked where its caller is compiled, since the
    // bodies live above this folder.
    template <typename Body>
    void showWidget(Body *body)
    {
        if (body)
            connect(body, &Body::resized, this, &Viewer::centralWidgetresized, Qt::UniqueConnection);
        showBody(body);
    }
    // The size a picture of that size is shown at: shrunk to fit, never enlarged.
    QSize fitSize(const QSize &size) const;
    QLabel *imageLabel() const { return m_imageLabel; }

public slots:
    // A file that cannot be read, is no picture or is too large leaves the last picture.
    void showImage(const QString &filePath);
    void onClosed();
    void centralWidgetresized(const QImage &image);

private:
    Viewer();
    void showBody(QWidget *w);
    void showPixmap(const QPixmap &pixmap);
    void showLabel();

    QLabel *m_imageLabel = nullptr;
};
