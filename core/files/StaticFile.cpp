/*
 * Takes a request for a remote file through check, download, recording and reading. A request
 * stores its URL in m_url and asks the file database; a valid copy goes straight to deliverFile,
 * while a missing one is downloaded, claimed by one waiting object, recorded, and then delivered
 * by the objects that wait for the record. Each answer is compared with the field kept for it and
 * dropped on a mismatch, so that field has to be set before the signal or call that leads to the
 * answer. During a download m_url holds the address sent out, while m_databaseUrl keeps the plain
 * one used for the record.
 */
#include "files/StaticFile.h"

#include "files/DownloadManager.h"
#include "files/FileManager.h"
#include "files/FileReader.h"
#include "files/PictureDecoder.h"
#include "model/file/FileServerHostTable.h"
#include "model/message/MessageEnums.h"
#include "platform/Logger.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/RandomString.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

const QString StaticFile::kMissingCredentials = QStringLiteral("Please set user name and token.");
const QString StaticFile::kEmptyDownload = QStringLiteral("BYTE ARRAY 0");
const QString StaticFile::kUnknownFileServer = QStringLiteral("Unknown file server.");
const QString StaticFile::kNotStored = QStringLiteral("The downloaded file could not be stored.");
const QString StaticFile::kUndecodable = QStringLiteral("The file is no picture that can be shown.");

namespace {

const QString kHttps = QStringLiteral("https");
const QString kJpegExtension = QStringLiteral(".jpg");
const char kJpegFormat[] = "JPG";
const QChar kSlash = QLatin1Char('/');
constexpr int kBlurPasses = 3;

// Downloads some StaticFile is handing to the file database; the others that waited for
// the same download only wait for the record. GUI thread only.
QSet<QString> &claimedDownloads()
{
    // The set outlives the objects that put names into it. A claim left behind would make
    // finished() ignore that file name for the rest of the run, so releaseClaim runs on both
    // outcomes of recording and in the destructor.
    static QSet<QString> claimed;
    return claimed;
}

// The user's digest travels only to the service's own file servers, over TLS.
bool isFileServerAddress(const QUrl &url)
{
    return url.scheme() == kHttps && FileServerHostTable::isFileServerHost(url.host());
}

// The path with its file name's extension replaced by (or, without one, given) ".jpg".
QString withJpegExtension(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so slash + 1 is 0: the whole path is the name and the
    // directory part is empty. Searching the name alone keeps a dot in a directory from being
    // taken for an extension.
    const int slash = path.lastIndexOf(kSlash);
    const QString name = path.mid(slash + 1);
    const QString extension = FileNamingPattern::fileExtension(name);
    return path.left(slash + 1) + name.left(name.size() - extension.size()) + kJpegExtension;
}

// One pass of a box blur along rows (or columns) of a premultiplied picture.
void boxBlurPass(QImage &image, int radius, bool alongRows)
{
    const int lines = alongRows ? image.height() : image.width();
    const int length = alongRows ? image.width() : image.height();
    const int window = 2 * radius + 1;
    // The line is copied first because the results are written back in place, while the window
    // still needs the unblurred values of pixels already overwritten.
    std::vector<QRgb> line(static_cast<size_t>(length));
    auto at = [&image, alongRows](int lineIndex, int i) -> QRgb & {
        return alongRows ? reinterpret_cast<QRgb *>(image.scanLine(lineIndex))[i]
                         : reinterpret_cast<QRgb *>(image.scanLine(i))[lineIndex];
    };
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(l, i);
        // Positions outside the line repeat its edge pixel, so the window always holds the same
        // number of samples and the edges do not darken.
        auto clamped = [&line, length](int i) { return line[size_t(qBound(0, i, length - 1))]; };
        int sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = clamped(i);
            sum[0] += qRed(p); sum[1] += qGreen(p); sum[2] += qBlue(p); sum[3] += qAlpha(p);
        }
        // The sum slides along instead of being added up anew, so the cost per pixel does not
        // depend on the radius. With radius 1 the values 10, 40, 70 start at 10+10+40 = 60 and
        // give 20; adding 70 and taking off 10 gives 120 and 40; the same step again gives 180 and
        // 60.
        for (int i = 0; i < length; ++i) {
            // All four channels are divided alike, so no colour exceeds its alpha and the pixel
            // stays valid as a premultiplied one.
            at(l, i) = qRgba(sum[0] / window, sum[1] / window, sum[2] / window, sum[3] / window);
            const QRgb in = clamped(i + radius + 1);
            const QRgb out = clamped(i - radius);
            sum[0] += qRed(in) - qRed(out);
            sum[1] += qGreen(in) - qGreen(out);
            sum[2] += qBlue(in) - qBlue(out);
            sum[3] += qAlpha(in) - qAlpha(out);
        }
    }
}

// Rewrites a downloaded thumbnail as a blurred JPEG; a file that cannot be read or decoded
// stays as it came.
void blurThumbnailFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QImage image = PictureDecoder::decode(file.readAll(), path);
    if (image.isNull())
        return;
    // The JPEG is built in memory first, so a failed encoding leaves the file untouched. RGB32 is
    // used because JPEG has no alpha channel.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!StaticFile::blurredImage(image).convertToFormat(QImage::Format_RGB32).save(&buffer, kJpegFormat))
        return;
    file.close();
    // Truncating matters: a JPEG shorter than the download would otherwise be followed by the old
    // file's last bytes.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(jpeg);
}

} // namespace

StaticFile::StaticFile(QObject *parent)
    : QObject(parent)
{
    using StoragePath = FileNamingPattern::StoragePath;
    FileManager *manager = FileManager::instance();
    // The answers come back through the router, to the objects waiting for their URL only.
    FileAnswerRouter::instance();
    const auto unique = Qt::UniqueConnection;
    connect(this, QOverload<QString, StoragePath>::of(&StaticFile::checkFile), manager,
            QOverload<QString, StoragePath>::of(&FileManager::checkFile), unique);
    connect(this, QOverload<QString, FileMessage, StoragePath>::of(&StaticFile::checkFile), manager,
            QOverload<QString, FileMessage, StoragePath>::of(&FileManager::checkFile), unique);
    connect(this, &StaticFile::checkFileMessageDownloadStatus, manager,
            &FileManager::checkFileMessageDownloadStatus, unique);
    connect(this, &StaticFile::checkFileForOpening, manager, &FileManager::checkFileForOpening, unique);
    connect(this, &StaticFile::checkFileIsDownloaded, manager, &FileManager::checkFileIsDownloaded, unique);
    connect(this, &StaticFile::addFileToDB, manager, &FileManager::addFileToDB, unique);
    connect(this, &StaticFile::forgetFile, manager, &FileManager::forgetFile, unique);
}

StaticFile::~StaticFile()
{
    // Gives the name back if this object dies between claiming a download and hearing of its
    // record.
    releaseClaim();
    FileAnswerRouter::instance()->forget(this);
}

void StaticFile::awaitAnswer(FileAnswerRouter::Topic topic, QString &field, const QString &url)
{
    // While a download runs, m_url is rewritten to the signed and then the printed address;
    // passing each change through here keeps the router's entry equal to the field that the slots
    // compare with.
    field = url;
    FileAnswerRouter *router = FileAnswerRouter::instance();
    router->follow(topic, this, url);
    // The queue reports the URL this object now waits for.
    if (topic == FileAnswerRouter::Check && m_hearsDownloads)
        router->follow(FileAnswerRouter::Download, this, url);
}

void StaticFile::dropAnswer(FileAnswerRouter::Topic topic, QString &field)
{
    field.clear();
    FileAnswerRouter *router = FileAnswerRouter::instance();
    router->unfollow(topic, this);
    if (topic == FileAnswerRouter::Check)
        router->unfollow(FileAnswerRouter::Download, this);
}

void StaticFile::setFilePath(const QString &path)
{
    m_filePath = path;
    // A read still awaited is matched against the path as it stands when the result comes.
    if (m_reading != Reading::None)
        FileAnswerRouter::instance()->follow(FileAnswerRouter::Read, this, path);
}

void StaticFile::setStorageKind(int storageKind, bool readAsImage)
{
    m_storageKind = storageKind;
    // The three picture kinds are read as images whatever the caller passes; only UserDownloads
    // and Others leave the choice to readAsImage.
    switch (storageKind) {
    case FileNamingPattern::UserDownloads:
    case FileNamingPattern::Others:
        m_readAsImage = readAsImage;
        break;
    case FileNamingPattern::AvatarThumbnails:
    case FileNamingPattern::Stickers:
    case FileNamingPattern::MessageThumbnails:
        m_readAsImage = true;
        break;
    default:
        m_readAsImage = false;
        break;
    }
}

FileNamingPattern::StoragePath StaticFile::storagePath() const
{
    return FileNamingPattern::toStoragePath(m_storageKind);
}

void StaticFile::requestFile(const QString &url, int requestKind, int storageKind, bool readAsImage)
{
    if (url.isEmpty())
        return;
    setStorageKind(storageKind, readAsImage);
    awaitAnswer(FileAnswerRouter::Check, m_url, url);
    m_requestKind = requestKind;
    emit checkFile(m_url, storagePath());
}

void StaticFile::requestFile(const FileMessage &fMsg, int requestKind, int storageKind,
                             bool readAsImage)
{
    // Has to come first, since storagePath() below is derived from the stored kind and decides
    // whose URL is asked for.
    setStorageKind(storageKind, readAsImage);
    m_requestKind = requestKind;
    awaitAnswer(FileAnswerRouter::Check, m_url, FileNamingPattern::urlForStoragePath(fMsg, storagePath()));
    // Counts only when the file is not read as an image, because deliverFile looks at
    // m_readAsImage first.
    if (fMsg.getFileType() == MessageFileType::Image)
        m_readAsBytes = true;
    emit checkFile(m_url, fMsg, storagePath());
}

void StaticFile::fileCheckingResult(QString url, bool shouldBeDownloaded, QString fileAddress)
{
    takeCheckAnswer(url, nullptr, shouldBeDownloaded, fileAddress);
}

void StaticFile::fileMessageCheckingResult(QString url, FileMessage fMsg, bool shouldBeDownloaded,
                                           QString fileAddress)
{
    takeCheckAnswer(url, &fMsg, shouldBeDownloaded, fileAddress);
}

void StaticFile::takeCheckAnswer(const QString &url, const FileMessage *fMsg,
                                 bool shouldBeDownloaded, const QString &fileAddress)
{
    if (url != m_url)
        return;
    // Set before delivery, because deliverFile waits for a read of m_filePath, not of its
    // argument.
    setFilePath(fileAddress);
    if (!shouldBeDownloaded) {
        // Remembered so that a stored copy which turns out not to decode can be dropped from the
        // database under this key.
        m_recordUrl = url;
        deliverFile(fileAddress);
        return;
    }
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // A message's file named by a bare id lies behind the user's credentials.
    if (fMsg && !fMsg->fileIdHasExtension()
        && !authenticatedRequest(url, fMsg->getFileId(), request))
        return;
    // A message's file may bring what the message says it holds, never more than the
    // client takes at all; its thumbnail is a picture, held to its queue's cap.
    if (fMsg && storagePath() != FileNamingPattern::MessageThumbnails)
        Downloader::setMaxBytes(request, qMin(qMax<qint64>(0, fMsg->getFileSize()) + Downloader::kFileSizeMarginBytes,
                                              FileMessage::maxFileSize()));
    if (m_askedByUser)
        Downloader::setAskedByUser(request);
    // Here url is still the plain address, even when m_url has become the signed one. The record
    // has to use the plain one: the signed address carries a fresh request id and would not be
    // found by the next check.
    awaitAnswer(FileAnswerRouter::Record, m_databaseUrl, url);
    startDownload(request);
}

bool StaticFile::authenticatedRequest(const QString &url, const QString &fileId,
                                      QNetworkRequest &request)
{
    const QString userName = Globals::userName();
    const QString token = Globals::token();
    const QString hashMethod = Globals::hashMethod();
    if (userName.isEmpty() || token.isEmpty()) {
        emit downloadError(kMissingCredentials);
        return false;
    }
    if (!isFileServerAddress(QUrl(url, QUrl::TolerantMode))) {
        KLOG(Logger::Warning, QStringLiteral("refused to send credentials to %1: no file server").arg(url));
        emit downloadError(kUnknownFileServer);
        return false;
    }
    const QString requestId = generateRequestId();
    // The token goes into the hashed text only; the address carries the user name, the hash
    // method, the hex digest and the request id, but not the token.
    const QByteArray digest =
            CryptoHelper::hash((fileId + userName + requestId + token).toUtf8(), hashMethod);
    if (digest.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("cannot sign a file request: unknown hash method"));
        emit downloadError(kMissingCredentials);
        return false;
    }
    // Reached only after the checks above, so a refused request leaves m_url as it was. An address
    // U becomes U/user/method/digest/id.
    awaitAnswer(FileAnswerRouter::Check, m_url,
                url + kSlash + userName + kSlash + hashMethod + kSlash
                        + QString::fromLatin1(digest.toHex()) + kSlash + requestId);
    request = QNetworkRequest(QUrl(m_url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, DeviceInfoProvider::userAgent());
    return true;
}

DownloadManager *StaticFile::connectManager()
{
    DownloadManager *manager = DownloadManager::forStorageKind(m_storageKind);
    m_downloadManager = manager;
    // Must be true before startDownload calls awaitAnswer again, which moves the download
    // subscription to the new URL text only when this flag is set.
    m_hearsDownloads = true;
    FileAnswerRouter *router = FileAnswerRouter::instance();
    router->listenTo(manager);
    router->follow(FileAnswerRouter::Download, this, m_url);
    return manager;
}

void StaticFile::disconnectManager()
{
    m_hearsDownloads = false;
    FileAnswerRouter::instance()->unfollow(FileAnswerRouter::Download, this);
}

void StaticFile::startDownload(const QNetworkRequest &request)
{
    DownloadManager *manager = connectManager();
    // The queue reports the URL as it prints the parsed request; match on that text.
    awaitAnswer(FileAnswerRouter::Check, m_url, request.url().toString());
    manager->startDownload(request);
}

void StaticFile::downloadProgress(QString url, qint64 downloaded, qint64 total)
{
    if (url == m_url)
        emit downloadingProgress(downloaded, total);
}

void StaticFile::canceled(QString url)
{
    if (url != m_url)
        return;
    disconnectManager();
    // Clearing m_url also makes later reports of this download fail the comparison. The parameter
    // is a copy, so stalled() can pass its own URL on.
    dropAnswer(FileAnswerRouter::Check, m_url);
    emit downloadCanceled();
}

void StaticFile::stalled(QString url)
{
    // The queue's cancel of the same download follows; this object has let it go by then.
    if (url != m_url)
        return;
    canceled(url);
    emit downloadStalled();
}

void StaticFile::waiting(QString url)
{
    // Nothing is dropped here: m_url stays, so a later successful try still arrives in finished().
    if (url == m_url)
        emit downloadWaiting();
}

void StaticFile::finished(QString url, QString contentDisposition, QString downloadFileName)
{
    Q_UNUSED(contentDisposition)
    if (url != m_url)
        return;
    if (downloadFileName.isEmpty()) {
        emit downloadError(kEmptyDownload);
        return;
    }
    // The blurred thumbnail is written as JPEG, so its final name has to say so: "a/b.png" becomes
    // "a/b.jpg".
    if (storagePath() == FileNamingPattern::MessageThumbnails)
        setFilePath(withJpegExtension(m_filePath));
    // Several objects may have waited for this one download: the first records it, the
    // others wait for the record.
    if (claimedDownloads().contains(downloadFileName))
        return;
    claimDownload(downloadFileName);
    if (storagePath() == FileNamingPattern::MessageThumbnails)
        blurThumbnailFile(downloadFileName);
    emit addFileToDB(m_databaseUrl, m_filePath, downloadFileName);
}

void StaticFile::claimDownload(const QString &downloadFileName)
{
    // An object holds one claim at most; overwriting the name without this would leave the former
    // one in the set.
    releaseClaim();
    m_claimedDownload = downloadFileName;
    claimedDownloads().insert(downloadFileName);
}

void StaticFile::releaseClaim()
{
    // An object that merely waited has an empty name here and so cannot remove the claim of
    // another.
    if (!m_claimedDownload.isEmpty())
        claimedDownloads().remove(m_claimedDownload);
    m_claimedDownload.clear();
}

void StaticFile::fileAddedToDB(QString url, QString path)
{
    if (url != m_databaseUrl)
        return;
    releaseClaim();
    // The copy lies where the object that recorded it put it, which for another waiting
    // object is not the name its own check was answered with.
    setFilePath(path);
    m_recordUrl = url;
    deliverFile(path);
}

void StaticFile::fileNotAddedToDB(QString url)
{
    if (url != m_databaseUrl)
        return;
    // Frees the file name, so that a later download under the same name can be claimed and
    // recorded.
    releaseClaim();
    emit downloadError(kNotStored);
}

void StaticFile::deliverFile(const QString &path)
{
    // An image wins over bytes; with neither wanted, nothing is read and the empty array tells
    // that the file is in place. Callers set m_filePath to the same path first, or the reader's
    // result would not be recognised.
    if (m_readAsImage)
        m_reading = Reading::Image;
    else if (m_readAsBytes)
        m_reading = Reading::Bytes;
    else {
        emit fileContentReady(QByteArray());
        return;
    }
    FileAnswerRouter::instance()->follow(FileAnswerRouter::Read, this, m_filePath);
    FileReader::instance()->readFile(path);
}

void StaticFile::fileReadResult(QString filePath, QByteArray array)
{
    if (filePath != m_filePath || m_reading == Reading::None)
        return;
    const Reading reading = m_reading;
    // Cleared before any signal goes out, so that a read started by a receiver from within the
    // signal is not wiped afterwards.
    m_reading = Reading::None;
    FileAnswerRouter::instance()->unfollow(FileAnswerRouter::Read, this);
    if (reading == Reading::Bytes) {
        emit fileContentReady(array);
        return;
    }
    const QImage image = PictureDecoder::decode(array, filePath);
    if (!image.isNull()) {
        emit imageReady(image);
        return;
    }
    // An empty, cut short or foreign copy is never shown as the picture, nor kept to be
    // found again by the next check: the waiting widget hears of the failure.
    KLOG(Logger::Warning, QStringLiteral("a copy that is no picture was dropped: ") + filePath);
    if (!m_recordUrl.isEmpty())
        emit forgetFile(m_recordUrl);
    emit downloadError(kUndecodable);
}

bool StaticFile::readLocalFile(const QString &path, bool readAsImage)
{
    if (!QFileInfo::exists(path))
        return false;
    m_readAsImage = readAsImage;
    // A key left from an earlier request would make an undecodable local file drop that other
    // file's record.
    m_recordUrl.clear();
    setFilePath(path);
    deliverFile(path);
    return true;
}

void StaticFile::requestOpening(const FileMessage &fMsg)
{
    awaitAnswer(FileAnswerRouter::Opening, m_openingUrl, fMsg.getFileUrl());
    emit checkFileForOpening(m_openingUrl);
}

void StaticFile::fileOpeningResult(QString url, bool okForOpening, QString filePath)
{
    if (url != m_openingUrl)
        return;
    // Clearing the field makes one request yield one answer; the signal comes last so that a
    // receiver may ask again at once.
    dropAnswer(FileAnswerRouter::Opening, m_openingUrl);
    emit openingResult(okForOpening, filePath);
}

void StaticFile::requestIsDownloaded(const FileMessage &fMsg)
{
    awaitAnswer(FileAnswerRouter::IsDownloaded, m_isDownloadedUrl, fMsg.getFileUrl());
    emit checkFileIsDownloaded(m_isDownloadedUrl);
}

void StaticFile::fileIsDownloadedResult(QString url, bool isDownloaded, QString filePath)
{
    Q_UNUSED(filePath)
    if (url != m_isDownloadedUrl)
        return;
    dropAnswer(FileAnswerRouter::IsDownloaded, m_isDownloadedUrl);
    emit isFileDownloadedResult(isDownloaded);
}

void StaticFile::requestDownloadStatus(const FileMessage &fMsg)
{
    m_statusMessage = fMsg;
    FileAnswerRouter::instance()->follow(FileAnswerRouter::Status, this, fMsg.getFileUrl());
    emit checkFileMessageDownloadStatus(fMsg);
}

void StaticFile::fileMessageDownloadStatus(FileMessage fMsg, FileMessageDownloadStatus fmds)
{
    // The message is kept after an answer, so further status reports for the same URL are passed
    // on too.
    if (fMsg.getFileUrl() == m_statusMessage.getFileUrl())
        emit downloadStatus(fmds);
}

void StaticFile::cancelDownload()
{
    DownloadManager *manager = DownloadManager::forStorageKind(m_storageKind);
    m_downloadManager = manager;
    // The order matters: unsubscribing first keeps the queue's own cancel report from reaching the
    // widget, and m_url is cleared last because the queue needs it to find the download.
    disconnectManager();
    manager->cancelDownload(m_url);
    dropAnswer(FileAnswerRouter::Check, m_url);
}

bool StaticFile::isFileStored(const QString &url, const QString &fileId, int storageKind)
{
    // Looks at the disk alone, under the generated name; the database is not asked whether the
    // copy is valid.
    return QFileInfo::exists(FileNamingPattern::generateFileName(
            url, fileId, FileNamingPattern::toStoragePath(storageKind)));
}

QImage StaticFile::blurredImage(const QImage &image, int radius)
{
    if (image.isNull())
        return image;
    // When the format already fits, this shares the caller's pixels; the first scanLine() call in
    // the blur detaches them, so the caller's image stays unchanged.
    QImage blurred = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes each way come close to a Gaussian of the radius.
    const int boxRadius = qMax(1, radius / 2);
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        boxBlurPass(blurred, boxRadius, true);
        boxBlurPass(blurred, boxRadius, false);
    }
    return blurred;
}

QPixmap StaticFile::blurredPixmap(const QPixmap &pixmap)
{
    QPixmap blurred = QPixmap::fromImage(blurredImage(pixmap.toImage()));
    // Without the ratio a pixmap 200 pixels wide at ratio 2 would be drawn 200 wide instead of
    // 100.
    blurred.setDevicePixelRatio(pixmap.devicePixelRatio());
    return blurred;
}
