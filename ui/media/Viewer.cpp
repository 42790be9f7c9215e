/*
 * Shows one picture at a time in the middle of a full-screen window, in a label the viewer owns or
 * in a body widget lent by a caller. A picture comes from a file through showImage or from a body
 * through centralWidgetresized, and both end in showPixmap and showLabel, which puts the label in
 * the body's place. Closing empties the window but keeps the object for the next use.
 */
#include "media/Viewer.h"

#include "files/PictureDecoder.h"
#include "platform/Logger.h"

#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QLabel>

namespace {

Viewer *viewerInstance = nullptr;

constexpr qreal kGlowRadius = 2;

} // namespace

// The window has no parent to delete it, so deleteInstance must; it also clears the pointer, and a
// later call here makes a new viewer.
Viewer *Viewer::instance()
{
    if (!viewerInstance)
        viewerInstance = new Viewer;
    return viewerInstance;
}

void Viewer::deleteInstance()
{
    delete viewerInstance;
    viewerInstance = nullptr;
}

Viewer::Viewer()
    : TransparentFullScreenWidget(nullptr)
{
    hide();
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(this, &TransparentFullScreenWidget::closed, this, &Viewer::onClosed);
    m_imageLabel = new QLabel(this);
    auto *glow = new QGraphicsDropShadowEffect(m_imageLabel);
    glow->setBlurRadius(kGlowRadius);
    glow->setColor(Qt::white);
    glow->setOffset(0, 0);
    m_imageLabel->setGraphicsEffect(glow);
    m_imageLabel->hide();
}

// On a 1920x1080 window the limits are 1632 and 918, so a 4000x3000 picture is shown at 1224x918
// and an 800x600 one as it is.
QSize Viewer::fitSize(const QSize &size) const
{
    const double widthLimit = kFitShare * width();
    const double heightLimit = kFitShare * height();
    if (size.width() > widthLimit || size.height() > heightLimit)
        return size.scaled(int(widthLimit), int(heightLimit), Qt::KeepAspectRatio);
    return size;
}

void Viewer::showImage(const QString &filePath)
{
    // Read from its header first: the size decides whether it is decoded at all, and the
    // decoder produces the shown size directly instead of the whole picture.
    QImageReader reader(filePath);
    const QSize size = reader.size();
    // An unknown size is -1 x -1, whose product of 1 would pass the limit, hence the validity
    // test. The product is taken in 64 bits because 50000 x 50000 already overflows an int.
    if (size.isValid() && qint64(size.width()) * size.height() <= PictureDecoder::kMaxPixels) {
        const QSize shown = fitSize(size);
        if (shown != size)
            reader.setScaledSize(shown);
        const QImage image = reader.read();
        if (!image.isNull())
            showPixmap(QPixmap::fromImage(image));
        else
            KLOG(Logger::Warning, QStringLiteral("viewer could not decode %1: %2").arg(filePath, reader.errorString()));
    } else {
        KLOG(Logger::Warning, QStringLiteral("viewer refused %1: %2 x %3 pixels")
                                      .arg(filePath).arg(size.width()).arg(size.height()));
    }
    showLabel();
}

void Viewer::centralWidgetresized(const QImage &image)
{
    const QPixmap pixmap = QPixmap::fromImage(image);
    showPixmap(pixmap.scaled(fitSize(pixmap.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    showLabel();
}

void Viewer::showPixmap(const QPixmap &pixmap)
{
    m_imageLabel->resize(pixmap.size());
    m_imageLabel->setPixmap(pixmap);
}

void Viewer::showLabel()
{
    QWidget *current = centralWidget();
    if (current && current != m_imageLabel)
        current->hide();
    setCentralWidget(m_imageLabel);
    show();
    m_imageLabel->show();
}

void Viewer::showBody(QWidget *w)
{
    if (!w)
        return;
    QWidget *current = centralWidget();
    if (current && current != w) {
        current->hide();
        // The label is the viewer's own; anything else goes back to its owner's care.
        if (current != m_imageLabel) {
            current->setParent(nullptr);
            current->close();
        }
    }
    // Taken in again every time: closing the viewer let go of it.
    setCentralWidget(w);
    w->show();
    show();
}

void Viewer::onClosed()
{
    if (QWidget *current = centralWidget()) {
        current->hide();
        if (current != m_imageLabel) {
            current->close();
            // Without a parent the body is no longer deleted along with the viewer.
            current->setParent(nullptr);
        }
    }
    // The viewer outlives its closing, so the picture is dropped now and not held until the next
    // one.
    m_imageLabel->clear();
    m_imageLabel->setPixmap(QPixmap());
    m_imageLabel->hide();
}
