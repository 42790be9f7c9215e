#include "composer/StickerGroupButton.h"

#include <QMouseEvent>

namespace {

// Room left around the thumbnail, in each direction together.
constexpr int kImageInset = 5;

} // namespace

// The hand is the button's own cursor, so it goes with the button when a package is removed
// under the pointer.
StickerGroupButton::StickerGroupButton(QWidget *parent)
    : QLabel(parent)
{
    connect(&m_file, &StaticFile::imageReady, this, &StickerGroupButton::imageReady);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void StickerGroupButton::setPackageId(const QString &packageId)
{
    m_packageId = packageId;
}

void StickerGroupButton::setThumbnail(const QString &path)
{
    m_file.readLocalFile(path, true);
}

void StickerGroupButton::imageReady(QImage image)
{
    if (image.isNull())
        return;
    const QSize room(width() - kImageInset, height() - kImageInset);
    setPixmap(QPixmap::fromImage(image).scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void StickerGroupButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_packageId);
    QLabel::mouseReleaseEvent(event);
}
