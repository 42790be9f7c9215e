#pragma once

#include "composer/CaptionBox.h"
#include "kit/FittedPicture.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

class QImage;
class QPixmap;

// What the picture and video pages of the send-files dialog share: a preview that fits the
// kit's preview size over a caption, drawn whole in less room when the window is low. Showing a page gives its caption the focus. Owned by the
// dialog; GUI thread.
class FileSenderPage : public QWidget
{
    Q_OBJECT
public:
    explicit FileSenderPage(QWidget *parent);

    QString caption() const { return m_caption.caption(); }
    CaptionBox *captionBox() { return &m_caption; }
    // The preview as it shows; null when empty.
    QPixmap preview() const;

    // The size a picture of `size` is shown at: fitted into the preview size, aspect kept.
    static QSize previewSizeFor(const QSize &size);

signals:
    // The user's send key in the caption.
    void sendMessage();

protected:
    // Shows `picture` fitted into the preview size, smoothly; a null picture empties it.
    void showPreview(const QPixmap &picture);
    // Lays `overlay` centred over the preview.
    void addPreviewOverlay(QWidget *overlay);

    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout m_layout;
    QGridLayout m_previewStack;
    FittedPicture m_preview;
    CaptionBox m_caption;
};
