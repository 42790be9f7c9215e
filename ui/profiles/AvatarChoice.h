#pragma once

#include "model/file/UploadRequest.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A picture the user chose as a group's or channel's avatar in a create or edit popup: the
// file, its 156 x 156 JPEG thumbnail under a name of its own in the private upload folder,
// and the round preview the popup's camera button shows. Copies share the thumbnail file,
// which is removed when the last copy goes: the popup's choice holds one, and so does each
// upload of it until it ends, so a later choice never overwrites a thumbnail still being
// sent. Value type; GUI thread.
class AvatarChoice
{
public:
    // Asks for a file: parent, caption, starting folder (empty: the dialog's own), filter.
    // Empty when the user cancels.
    using FileDialog = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &folder, const QString &filter)>;

    // The side of the thumbnail, in picture pixels (not passed through the interface scale).
    static constexpr int kThumbnailSide = 156;

    // Shows the file dialog (or the one set by setFileDialog) and makes the choice of the
    // file picked. An empty choice when the user cancels; also when the file does not load
    // as a picture or its thumbnail cannot be written, which a toast tells the user.
    static AvatarChoice choose(QWidget *parent, const QString &startFolder);
    // Only the question: the path picked, empty when the user cancels.
    static QString askForPicture(QWidget *parent, const QString &startFolder);
    // The choice of one file without asking; empty as above, without a toast.
    static AvatarChoice fromFile(const QString &picturePath);
    // Tests put a dialog of their own here; an empty one restores the platform's.
    static void setFileDialog(FileDialog dialog);

    bool isEmpty() const { return !m_thumbnail; }
    QString picturePath() const { return m_picturePath; }
    QString thumbnailPath() const;
    // The picture drawn through a circle, scaled to side x side keeping its aspect.
    QPixmap roundPreview(int side) const;
    // The avatar upload of this choice: the file with its thumbnail, a static session in
    // the avatar category.
    UploadRequest uploadRequest() const;

private:
    class ThumbnailFile;

    QString m_picturePath;
    QImage m_thumbnailImage;
    std::shared_ptr<const ThumbnailFile> m_thumbnail;
};
