#include "files/UploadManager.h"

#include "files/FileNamingPattern.h"
#include "files/PictureDecoder.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kZeroSizedToast = QStringLiteral("_uploadZeroSizedFile");
const QString kNotSupportedToast = QStringLiteral("_uploadFileTypeNotSupported");
const QString kTooLargeToast = QStringLiteral("_uploadFileTooLarge");
const QString kHashingToast = QStringLiteral("_uploadHashingStarted");
const QString kThumbnailPattern = QStringLiteral("*.jpg");
const char kThumbnailFormat[] = "jpg";
constexpr int kThumbnailSide = 256;

// File-name suffixes never sent; none for now, the check stays as the hook.
const QStringList kRefusedSuffixes;

const QHash<QString, MessageFileType::Type> &mimeTable()
{
    static const QHash<QString, MessageFileType::Type> table{
        {QStringLiteral("image/jpeg"), MessageFileType::Image},
        {QStringLiteral("image/jpg"), MessageFileType::Image},
        {QStringLiteral("image/png"), MessageFileType::Image},
        {QStringLiteral("image/gif"), MessageFileType::Gif},
        {QStringLiteral("video/mp4"), MessageFileType::Video},
        {QStringLiteral("video/quicktime"), MessageFileType::Video},
        {QStringLiteral("audio/AMR"), MessageFileType::Other},
        {QStringLiteral("audio/ogg"), MessageFileType::Other},
        {QStringLiteral("audio/x-wav"), MessageFileType::Other},
        {QStringLiteral("audio/mpeg"), MessageFileType::Other},
    };
    return table;
}

// Makes the folder when missing (mode 0700) and accepts it only as a real directory of
// this user that nobody else may enter: a link or another user's folder planted under the
// name is refused, never followed.
bool isPrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The folder when it is (or could be made) a private one; empty, with a warning, otherwise.
QString privateFolderOrEmpty(const QString &folder, const char *what)
{
    if (isPrivateFolder(folder))
        return folder;
    KLOG(Logger::Warning, QStringLiteral("%1 refused: %2 is no private folder").arg(QLatin1String(what), folder));
    return QString();
}

// A folder under the program's cache: the cache itself may not exist yet; only the last
// step must be private.
QString privateCacheFolder(const QString &folder, const char *what)
{
    PrivatePaths::makeFolder(QFileInfo(folder).path());
    return privateFolderOrEmpty(folder, what);
}

QString privateThumbnailFolder()
{
    return privateCacheFolder(UploadManager::thumbnailFolder(), "upload thumbnails");
}

QString privatePastedPictureFolder()
{
    return privateCacheFolder(UploadManager::pastedPictureFolder(), "pasted pictures");
}

QMutex instanceMutex;
UploadManager *uploadManagerInstance = nullptr;

} // namespace

UploadManager::UploadManager(QObject *parent)
    : QObject(parent), m_uploader(this)
{
    connect(&m_uploader, &Uploader::uploadProgress, this, &UploadManager::uploadProgress);
    connect(&m_uploader, &Uploader::uploadDone, this, &UploadManager::uploadFinished);
    connect(&m_uploader, &Uploader::uploadFailed, this, &UploadManager::uploadFailedSlot);
    connect(&m_uploader, &Uploader::uploadHashingStarted, this, &UploadManager::uploadHashingStarted);
}

UploadManager *UploadManager::instance()
{
    QMutexLocker lock(&instanceMutex);
    if (!uploadManagerInstance) {
        // Thumbnails an earlier run left behind go before this run makes any.
        cleanThumbnailFolder();
        uploadManagerInstance = new UploadManager;
        // Whoever asks first, the uploads and their network objects live where widgets do.
        if (QCoreApplication *app = QCoreApplication::instance())
            uploadManagerInstance->moveToThread(app->thread());
    }
    return uploadManagerInstance;
}

void UploadManager::deleteInstance()
{
    QMutexLocker lock(&instanceMutex);
    delete uploadManagerInstance;
    uploadManagerInstance = nullptr;
}

bool UploadManager::isSupportedFile(const QString &filePath)
{
    return !kRefusedSuffixes.contains(QFileInfo(filePath).suffix());
}

MessageFileType::Type UploadManager::getMessageFileType(const QString &filePath)
{
    if (!isSupportedFile(filePath))
        return MessageFileType::None;
    const QString mimeName = QMimeDatabase().mimeTypeForFile(filePath).name();
    return mimeTable().value(mimeName, MessageFileType::Other);
}

QString UploadManager::thumbnailFolder()
{
    // Under the program's own cache, not the user's shared temporary folder: every start
    // empties it, and a second run of the program for another account (another home, the
    // same user) would otherwise take the thumbnails of uploads this run is about to send.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/upload-thumbnails");
}

QString UploadManager::pastedPictureFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pasted-pictures");
}

void UploadManager::cleanThumbnailFolder()
{
    // Pasted pictures left by a run that ended mid-upload are never sent any more either.
    for (const QString &folder : {privateThumbnailFolder(), privatePastedPictureFolder()}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }
}

bool UploadManager::isZeroSizedFile(const QString &filePath) const
{
    return QFileInfo(filePath).size() == 0;
}

namespace {

// A new file only: nothing planted under the name is followed or overwritten; a picture
// that does not write leaves no file.
bool writeNewJpeg(const QString &path, const QImage &image)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QImageWriter writer(&file, kThumbnailFormat);
    if (writer.write(image))
        return true;
    file.close();
    file.remove();
    return false;
}

QString newThumbnailPath(const QString &folder)
{
    return folder + QLatin1Char('/') + FileNamingPattern::generateRandomFileName(kThumbnailPattern);
}

} // namespace

QString UploadManager::createImageThumbnail(const QImage &image) const
{
    const QString folder = privateThumbnailFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = newThumbnailPath(folder);
    // A picture that does not decode or write leaves no file: the request has no thumbnail.
    if (!image.isNull())
        writeNewJpeg(path, image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
    return path;
}

QString UploadManager::saveThumbnail(const QImage &image) const
{
    const QString folder = privateThumbnailFolder();
    if (folder.isEmpty() || image.isNull())
        return QString();
    const QString path = newThumbnailPath(folder);
    return writeNewJpeg(path, image) ? path : QString();
}

QString UploadManager::savePastedPicture(const QImage &image)
{
    const QString folder = privatePastedPictureFolder();
    if (folder.isEmpty() || image.isNull())
        return QString();
    const QString path = newThumbnailPath(folder);
    if (!writeNewJpeg(path, image))
        return QString();
    m_pastedPictures.insert(path);
    return path;
}

bool UploadManager::dropPastedPicture(const QString &filePath)
{
    if (!m_pastedPictures.remove(filePath))
        return false;
    QFile::remove(filePath);
    return true;
}

QString UploadManager::createImageFileThumbnail(const QString &filePath) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return createImageThumbnail(PictureDecoder::decode(file.readAll(), filePath));
}

QString UploadManager::refusal(const QString &filePath) const
{
    if (isZeroSizedFile(filePath))
        return kZeroSizedToast;
    // Peers and the file server take no larger file: refused before any request.
    if (QFileInfo(filePath).size() > FileMessage::maxFileSize())
        return kTooLargeToast;
    return QString();
}

UploadRequest UploadManager::uploadFileMessage(const QString &filePath,
                                               UploadCategory::Type category,
                                               UploadSessionType::Type mode, const QString &,
                                               MessageFileType::Type fileType, int pttDuration)
{
    const QString refused = refusal(filePath);
    if (!refused.isEmpty()) {
        dropPastedPicture(filePath);
        emit showToastMessage(refused);
        return UploadRequest();
    }
    if (fileType == MessageFileType::None)
        fileType = getMessageFileType(filePath);
    UploadRequest request;
    switch (fileType) {
    case MessageFileType::None:
        emit showToastMessage(kNotSupportedToast);
        return UploadRequest();
    case MessageFileType::Video:
        // Videos come with their probe's findings through uploadVideoMessage.
        return UploadRequest();
    case MessageFileType::Gif:
        request = UploadRequest(filePath, category, mode, fileType, 0);
        request.setThumbnailFilePath(createImageFileThumbnail(filePath));
        break;
    case MessageFileType::PushToTalk:
        request = UploadRequest(filePath, category, mode, fileType, pttDuration);
        break;
    default:
        request = UploadRequest(filePath, category, mode, fileType, 0);
        if (fileType == MessageFileType::Image)
            request.setThumbnailFilePath(createImageFileThumbnail(filePath));
        break;
    }
    queueUpload(request);
    return request;
}

UploadRequest UploadManager::uploadFile(const QString &filePath, UploadCategory::Type category,
                                        UploadSessionType::Type mode)
{
    return uploadFileMessage(filePath, category, mode);
}

QList<UploadRequest> UploadManager::uploadFileMessages(const QStringList &filePaths,
                                                       UploadCategory::Type category,
                                                       UploadSessionType::Type mode)
{
    QList<UploadRequest> requests;
    for (const QString &path : filePaths) {
        const UploadRequest request = uploadFileMessage(path, category, mode);
        if (!request.isEmpty())
            requests.append(request);
    }
    return requests;
}

UploadRequest UploadManager::uploadVideoMessage(const VideoFileInfo &videoInfo,
                                                UploadCategory::Type category,
                                                const QImage &thumbnail,
                                                UploadSessionType::Type mode)
{
    const QString refused = refusal(videoInfo.filePath());
    if (!refused.isEmpty()) {
        emit showToastMessage(refused);
        return UploadRequest();
    }
    const UploadRequest request(videoInfo, category, createImageThumbnail(thumbnail), mode);
    queueUpload(request);
    return request;
}

void UploadManager::cancelUpload(const QString &filePath)
{
    if (!m_currentRequest.isEmpty() && filePath == m_currentRequest.filePath()) {
        m_uploader.cancel(m_currentRequest);
        m_currentRequest.clear();
        dropPastedPicture(filePath);
        startNextUpload();
        return;
    }
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).filePath() == filePath) {
            m_queue.removeAt(i);
            dropPastedPicture(filePath);
            return;
        }
    }
}

void UploadManager::queueUpload(const UploadRequest &request)
{
    if (request.isEmpty())
        return;
    m_queue.append(request);
    startNextUpload();
}

void UploadManager::startNextUpload()
{
    while (m_currentRequest.isEmpty() && !m_queue.isEmpty()) {
        m_currentRequest = m_queue.takeFirst();
        if (m_uploader.startUpload(m_currentRequest, false))
            return;
        // A job the uploader will not take would hold the queue forever: it fails now.
        const QString filePath = m_currentRequest.filePath();
        m_currentRequest.clear();
        emit uploadFailed(filePath, Uploader::kUploadFailedCode, Uploader::kUploadFailedMessage);
        emit showToastMessage(Uploader::kUploadFailedMessage);
        dropPastedPicture(filePath);
    }
}

void UploadManager::uploadFinished(const QString &filePath, const QString &fileId,
                                   const QString &fileUrl, const QString &thumbnailUrl)
{
    // A pasted picture goes once its bubble has heard: the file database never names it.
    const bool pasted = m_pastedPictures.contains(filePath);
    if (!pasted)
        emit addUploadedFileToFileDB(fileUrl, filePath);
    m_currentRequest.clear();
    startNextUpload();
    emit uploadDone(filePath, fileId, fileUrl, thumbnailUrl);
    dropPastedPicture(filePath);
}

void UploadManager::uploadFailedSlot(const QString &filePath, int errorCode,
                                     const QString &errorMessage)
{
    m_currentRequest.clear();
    startNextUpload();
    emit uploadFailed(filePath, errorCode, errorMessage);
    emit showToastMessage(errorMessage);
    dropPastedPicture(filePath);
}

void UploadManager::uploadHashingStarted()
{
    emit showToastMessage(kHashingToast);
}
