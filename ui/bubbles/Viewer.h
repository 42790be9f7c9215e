#pragma once

#include "bubbles/TransparentFullScreenWidget.h"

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

    // Shows w (an avatar body) in the middle; its `resized(QImage)` replaces it with the
    // picture.
    void showWidget(QWidget *w);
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
    void showPixmap(const QPixmap &pixmap);
    void showLabel();

    QLabel *m_imageLabel = nullptr;
};
