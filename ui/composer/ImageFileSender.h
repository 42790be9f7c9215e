#pragma once

#include "composer/FileSenderPage.h"

#include <QPixmap>
#include <QString>

// The send-files dialog's page for one picture: a pasted one, kept whole since it is sent from
// memory, or a file, of which only the preview is decoded (the file itself is sent). GUI thread.
class ImageFileSender : public FileSenderPage
{
    Q_OBJECT
public:
    explicit ImageFileSender(QWidget *parent);

    // Keeps `picture` whole, empties the caption and shows the picture.
    void setImage(const QPixmap &picture);
    // Decodes the file by its content straight at the preview size and shows it, with an
    // empty caption; a file that does not decode leaves the preview empty.
    void setImageFile(const QString &path);
    // The picture last given to setImage; after setImageFile only its preview.
    QPixmap image() const { return m_image; }

    // The file's picture decoded at the size it is previewed at; null when unreadable.
    static QImage decodePreview(const QString &path);

private:
    QPixmap m_image;
};
