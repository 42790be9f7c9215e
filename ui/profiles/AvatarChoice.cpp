/*
 * Turns a picture file picked by the user into an avatar choice: the picture's path, a square
 * thumbnail in memory and the same thumbnail in a file. choose() asks for a path and passes it to
 * fromFile(), which gives either a complete choice or an empty one. Copies of a choice share the
 * thumbnail file, which is removed with its last holder; roundPreview() and uploadRequest() work
 * from what fromFile() stored.
 */
#include "profiles/AvatarChoice.h"

#include "files/PictureDecoder.h"
#include "files/UploadManager.h"
#include "kit/InterfaceFileDialog.h"
#include "kit/ToastMessage.h"
#include "model/message/MessageEnums.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {

const char kContext[] = "AvatarChoice";
const char kCaption[] = "Open Image";
const char kFilter[] = "Image Files (*.png *.jpg *.bmp)";
const char kNotAPictureToast[] = "_uploadFileTypeNotSupported";

// Empty until setFileDialog fills it; askForPicture falls back to the platform dialog while it is.
AvatarChoice::FileDialog &fileDialog()
{
    static AvatarChoice::FileDialog dialog;
    return dialog;
}

QString platformDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return InterfaceFileDialog::openFile(parent, caption, folder, filter);
}

} // namespace

// Removes its file when the last choice or upload holding it lets go.
class AvatarChoice::ThumbnailFile
{
public:
    explicit ThumbnailFile(const QString &path) : m_path(path) {}
    ~ThumbnailFile() { QFile::remove(m_path); }
    // A copy would remove the same file a second time, or while the other still needs it.
    ThumbnailFile(const ThumbnailFile &) = delete;
    ThumbnailFile &operator=(const ThumbnailFile &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

QString AvatarChoice::askForPicture(QWidget *parent, const QString &startFolder)
{
    // Held as a copy, so setFileDialog called while the dialog is open does not replace the one
    // running.
    const FileDialog dialog = fileDialog() ? fileDialog() : FileDialog(platformDialog);
    return dialog(parent, QCoreApplication::translate(kContext, kCaption), startFolder,
                  QCoreApplication::translate(kContext, kFilter));
}

AvatarChoice AvatarChoice::choose(QWidget *parent, const QString &startFolder)
{
    const QString path = askForPicture(parent, startFolder);
    // Cancelling is no error and shows no toast; the toast below is for a file that was picked but
    // gave no choice.
    if (path.isEmpty())
        return AvatarChoice();
    const AvatarChoice choice = fromFile(path);
    if (choice.isEmpty())
        ToastMessage::instance()->showToastMessage(kNotAPictureToast);
    return choice;
}

AvatarChoice AvatarChoice::fromFile(const QString &picturePath)
{
    QFile file(picturePath);
    if (!file.open(QIODevice::ReadOnly))
        return AvatarChoice();
    const QImage picture = PictureDecoder::decode(file.readAll(), picturePath);
    if (picture.isNull())
        return AvatarChoice();
    AvatarChoice choice;
    // The aspect ratio is given up on purpose of a square: a 400x200 picture is squeezed, not
    // cropped.
    choice.m_thumbnailImage = picture.scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
    const QString thumbnailPath = UploadManager::instance()->saveThumbnail(choice.m_thumbnailImage);
    if (thumbnailPath.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("no thumbnail written for %1").arg(picturePath));
        // Returns a fresh object because the local one already holds the image and would be half
        // filled.
        return AvatarChoice();
    }
    choice.m_picturePath = picturePath;
    choice.m_thumbnail = std::make_shared<const ThumbnailFile>(thumbnailPath);
    return choice;
}

void AvatarChoice::setFileDialog(FileDialog dialog)
{
    fileDialog() = std::move(dialog);
}

QString AvatarChoice::thumbnailPath() const
{
    return m_thumbnail ? m_thumbnail->path() : QString();
}

QPixmap AvatarChoice::roundPreview(int side) const
{
    QPixmap round(m_thumbnailImage.size());
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(round.rect()));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, m_thumbnailImage);
    // Painting has to be finished before the pixmap is read for scaling. The circle is cut at
    // thumbnail size and scaled afterwards, which also smooths its edge.
    painter.end();
    return round.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

UploadRequest AvatarChoice::uploadRequest() const
{
    UploadRequest request(m_picturePath, UploadCategory::Avatar, UploadSessionType::Static,
                          MessageFileType::Image, 0);
    // Passes the path as a string, so something must keep the thumbnail file held until the upload
    // has read it.
    request.setThumbnailFilePath(thumbnailPath());
    return request;
}
