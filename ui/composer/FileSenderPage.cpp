/*
 * Stacks a preview over a caption box and passes the caption's send signal on as its own. Derived
 * pages fill it through showPreview and addPreviewOverlay.
 */
#include "composer/FileSenderPage.h"

#include "kit/GlobalSizes.h"

#include <QPixmap>

FileSenderPage::FileSenderPage(QWidget *parent)
    : QWidget(parent), m_layout(this), m_preview(this), m_caption(this)
{
    m_preview.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The preview and what lies over it share one cell.
    m_previewStack.setContentsMargins(0, 0, 0, 0);
    m_previewStack.addWidget(&m_preview, 0, 0);
    m_layout.addLayout(&m_previewStack);
    m_layout.addWidget(&m_caption);
    connect(&m_caption, &CaptionBox::sendMessage, this, &FileSenderPage::sendMessage);
}

QPixmap FileSenderPage::preview() const
{
    return m_preview.pixmap();
}

QSize FileSenderPage::previewSizeFor(const QSize &size)
{
    return size.scaled(FILE_PREVIEW_SIZE, Qt::KeepAspectRatio);
}

void FileSenderPage::showPreview(const QPixmap &picture)
{
    if (picture.isNull()) {
        m_preview.clear();
        return;
    }
    // A picture that already fits is set as it is, which spares a needless resampling. Were the
    // preview size 400 by 400, a 400x300 picture would go in untouched and a 200x150 one would be
    // enlarged to 400x300.
    if (picture.size() == previewSizeFor(picture.size()))
        m_preview.setPixmap(picture);
    else
        m_preview.setPixmap(picture.scaled(FILE_PREVIEW_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void FileSenderPage::addPreviewOverlay(QWidget *overlay)
{
    m_previewStack.addWidget(overlay, 0, 0, Qt::AlignCenter);
}

void FileSenderPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus goes to the text field inside the caption box, so typing works at once.
    m_caption.field()->setFocus(Qt::OtherFocusReason);
}
