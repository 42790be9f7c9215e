#include "composer/StickerItemWidget.h"

#include "kit/UiScale.h"
#include "model/sticker/StickerGroup.h"

#include <QMouseEvent>

namespace {

const QString kNormalStyle = QStringLiteral("QLabel{border-radius: 5px; background-color: transparent;}");
const QString kHoverStyle = QStringLiteral("QLabel{border-radius: 5px; background-color: rgba(128,128,128,40%);}");

} // namespace

// The hand is the cell's own cursor, so it goes with the cell when a package is removed
// under the pointer. The normal look is no ground at all, so a cell takes a style sheet only
// once hovered, which keeps building hundreds of cells cheap.
StickerItemWidget::StickerItemWidget(const QString &packageId, const StickerItem &item)
    : m_packageId(packageId)
    , m_item(item)
{
    connect(&m_file, &StaticFile::imageReady, this, &StickerItemWidget::imageReady);
    setFixedSize(scale(kCellUnit * item.horSpan()), scale(kCellUnit * item.verSpan()));
    setCursor(Qt::PointingHandCursor);
    // The path is empty for an id or a name that would lead out of the sticker folder.
    m_file.readLocalFile(StickerGroup::stickerImagePath(packageId, item.thumbnailImageName()), true);
}

void StickerItemWidget::imageReady(QImage image)
{
    if (image.isNull())
        return;
    setPixmap(QPixmap::fromImage(image).scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void StickerItemWidget::enterEvent(QEvent *event)
{
    setStyleSheet(kHoverStyle);
    QLabel::enterEvent(event);
}

void StickerItemWidget::leaveEvent(QEvent *event)
{
    setStyleSheet(kNormalStyle);
    QLabel::leaveEvent(event);
}

void StickerItemWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_item.stickerNumber());
    QLabel::mouseReleaseEvent(event);
}
