/*
 * Describes the file attached to a message and moves it between a local file, the message JSON and
 * the database JSON. The factories for local files all start from forLocalFile() and add what
 * their type needs. The file type steers the rest: fromJson() reads it first, and it decides which
 * type-specific keys are read and written. The database form is the message form plus the local
 * path. Reading updates the record in place, so most keys that are absent leave their members as
 * they were; the type and the size are reset instead.
 */
#include "model/message/FileMessage.h"

#include "model/file/VideoFileInfo.h"
#include "model/JsonRead.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace {

const QString kFileType = QStringLiteral("FILE_TYPE");
const QString kFileId = QStringLiteral("FILE_ID");
const QString kFileName = QStringLiteral("FILE_NAME");
const QString kFileSize = QStringLiteral("FILE_SIZE");
const QString kFileUrl = QStringLiteral("FILE_URL");
const QString kThumbnailUrl = QStringLiteral("FILE_THUMBNAIL_URL");
const QString kVideoDuration = QStringLiteral("FILE_TYPE_VIDEO_DURATION");
const QString kImageWidth = QStringLiteral("FILE_IMAGE_WIDTH");
const QString kImageHeight = QStringLiteral("FILE_IMAGE_HEIGHT");
const QString kPushToTalkDuration = QStringLiteral("FILE_TYPE_PUSH_TO_TALK_DURATION");

// Whole JSON numbers are exact up to 2^53; a size beyond that, or below 0, is no size.
constexpr double kLargestExactSize = 9007199254740992.0;

// FILE_SIZE: a whole non-negative number or decimal text gives the size, other numbers and
// unreadable text give 0, and other JSON types leave `size` as it was. Kept apart from
// JsonRead's readers, which never leave a value as it was.
void readFileSize(const QJsonValue &value, qint64 &size)
{
    // A missing key resets the size, whereas a JSON null matches no branch here and keeps the old
    // one.
    if (value.isUndefined()) {
        size = 0;
    } else if (value.isDouble()) {
        const double number = value.toDouble();
        // Tested before the cast, because converting a double outside the integer's range is
        // undefined. 1024 passes; 10.5 and -1 fail and give 0.
        const bool whole = number == std::floor(number) && number >= 0 && number <= kLargestExactSize;
        size = whole ? static_cast<qint64>(number) : 0;
    } else if (value.isString()) {
        const qint64 parsed = JsonRead::decimalInt64(value.toString());
        size = parsed >= 0 ? parsed : 0;
    }
}

} // namespace

FileMessage FileMessage::fromJsonObject(const QJsonObject &json)
{
    FileMessage file;
    file.fromJson(json);
    return file;
}

// The common start of the local-file factories. A path that does not exist raises no error here;
// its size is simply 0.
FileMessage FileMessage::forLocalFile(const QString &path, int fileType)
{
    FileMessage file;
    const QFileInfo info(path);
    file.m_fileType = fileType;
    file.m_filePath = path;
    // The path is stored twice because the copies go different ways: toJson() writes m_fileUrl,
    // while m_filePath appears in toDBJson() only.
    file.m_fileUrl = path;
    file.m_fileName = info.fileName();
    file.m_fileSize = info.size();
    // Types that measure no picture, such as voice, stay at 0 by 0.
    file.m_imageWidth = 0;
    file.m_imageHeight = 0;
    return file;
}

// Gives 0 by 0 when the file cannot be opened or decoded. The whole picture is loaded and decoded
// to learn its size, so the cost grows with the file.
QSize FileMessage::decodedPictureSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize(0, 0);
    // Without a format argument Qt detects the format from the data, so a wrong file extension
    // does no harm.
    const QImage picture = QImage::fromData(file.readAll());
    return picture.isNull() ? QSize(0, 0) : picture.size();
}

FileMessage FileMessage::forFile(const QString &path)
{
    return forLocalFile(path, MessageFileType::Other);
}

FileMessage FileMessage::forVoice(const QString &path, int durationMs)
{
    FileMessage file = forLocalFile(path, MessageFileType::PushToTalk);
    file.m_pushToTalkDuration = durationMs;
    return file;
}

FileMessage FileMessage::forImage(const QString &path)
{
    FileMessage file = forLocalFile(path, MessageFileType::Image);
    const QSize size = decodedPictureSize(path);
    file.m_imageWidth = size.width();
    file.m_imageHeight = size.height();
    return file;
}

FileMessage FileMessage::forGif(const QString &path)
{
    // Images and GIFs use the same fields and keys, so changing the type afterwards is enough.
    FileMessage file = forImage(path);
    file.m_fileType = MessageFileType::Gif;
    return file;
}

FileMessage FileMessage::forVideo(const VideoFileInfo &video)
{
    // The division below drops the remainder: 1234567 microseconds become 1234 milliseconds. The
    // int result has room for nearly 25 days.
    FileMessage file = forLocalFile(video.filePath(), MessageFileType::Video);
    // The probe reports microseconds; the message carries milliseconds.
    file.m_videoDuration = static_cast<int>(video.duration() / 1000);
    // An unknown resolution is passed on as -1 by -1, unlike an undecodable image, which gives 0
    // by 0.
    file.m_imageWidth = video.resolution().width();
    file.m_imageHeight = video.resolution().height();
    return file;
}

QString FileMessage::getFileUrl() const
{
    // The stored address is converted on each read. toJson() goes through this getter as well, so
    // the JSON carries the rewritten form.
    return m_fileUrl.rewritten();
}

QString FileMessage::getThumbnailUrl() const
{
    return m_thumbnailUrl.rewritten();
}

bool FileMessage::isEmpty() const
{
    // Only the type counts: a record with a name and an address but no type is still empty.
    return m_fileType == MessageFileType::None;
}

bool FileMessage::fileIdHasExtension() const
{
    return m_fileId.contains(QLatin1Char('.'));
}

void FileMessage::resetType()
{
    m_fileType = MessageFileType::None;
}

// The keys a message of this type must have besides commonKeys(). The thumbnail address is not
// among them, though toJson() writes it for pictures and videos, so a message without one passes
// the check.
QStringList FileMessage::typeKeys(int fileType)
{
    switch (fileType) {
    case MessageFileType::Image:
    case MessageFileType::Gif:
        return {kImageWidth, kImageHeight};
    case MessageFileType::Video:
        return {kVideoDuration, kImageWidth, kImageHeight};
    case MessageFileType::PushToTalk:
        return {kPushToTalkDuration};
    default:
        return {};
    }
}

const QStringList &FileMessage::commonKeys()
{
    static const QStringList keys = {kFileType, kFileName, kFileSize, kFileId, kFileUrl};
    return keys;
}

bool FileMessage::checkFields(const QJsonObject &json)
{
    return JsonRead::hasKeys(json, commonKeys());
}

bool FileMessage::checkTypeFields(const QJsonObject &json)
{
    const int fileType = messageFileTypeFromName(json.value(kFileType).toString());
    // None has to be refused explicitly, since typeKeys() would return an empty list for it and so
    // demand nothing.
    return fileType != MessageFileType::None && JsonRead::hasKeys(json, typeKeys(fileType));
}

QJsonObject FileMessage::toJson() const
{
    QJsonObject json;
    json.insert(kFileType, messageFileTypeName(m_fileType));
    json.insert(kFileId, m_fileId);
    json.insert(kFileName, m_fileName);
    // The size goes out as a JSON number, while durations and dimensions are written as decimal
    // text; readFileSize() takes either form.
    json.insert(kFileSize, QJsonValue(m_fileSize));
    json.insert(kFileUrl, getFileUrl());
    switch (m_fileType) {
    case MessageFileType::PushToTalk:
        json.insert(kPushToTalkDuration, QString::number(m_pushToTalkDuration));
        // Voice messages leave here, because the thumbnail and dimensions after the switch belong
        // to pictures and videos.
        return json;
    case MessageFileType::Video:
        json.insert(kVideoDuration, QString::number(m_videoDuration));
        break;
    case MessageFileType::Image:
    case MessageFileType::Gif:
        break;
    default:
        return json;
    }
    json.insert(kThumbnailUrl, getThumbnailUrl());
    json.insert(kImageWidth, QString::number(m_imageWidth));
    json.insert(kImageHeight, QString::number(m_imageHeight));
    return json;
}

QJsonObject FileMessage::toDBJson() const
{
    QJsonObject json = toJson();
    // The path is added here and not in toJson(), which keeps it out of the message form.
    if (!m_filePath.isEmpty())
        json.insert(MessageKeys::kFileLocalPath, m_filePath);
    return json;
}

void FileMessage::fromJson(const QJsonObject &json)
{
    // Done first so that JSON without a type ends as None instead of keeping the type of an
    // earlier read.
    resetType();
    const auto type = json.constFind(kFileType);
    if (type != json.constEnd())
        m_fileType = messageFileTypeFromName(type->toString());
    JsonRead::readPresentTexts(json,
                               {
                                   {kFileId, &FileMessage::m_fileId},
                                   {kFileName, &FileMessage::m_fileName},
                               },
                               this);
    // An absent key keeps the earlier address; a present one replaces it.
    const auto readUrl = [&json](const QString &key, FileServerUrl &url) {
        if (json.contains(key))
            url = JsonRead::text(json, key);
    };
    readUrl(kFileUrl, m_fileUrl);
    readUrl(kThumbnailUrl, m_thumbnailUrl);
    readFileSize(json.value(kFileSize), m_fileSize);

    const auto readInt = [&json](const QString &key, int &member) {
        const auto it = json.constFind(key);
        if (it != json.constEnd())
            member = JsonRead::stringOrWholeInt(*it);
    };
    // Fields of other types are not touched: a record read as a video and then as a voice message
    // still holds its video duration.
    switch (m_fileType) {
    case MessageFileType::Video: {
        // Only decimal text counts here; a JSON number reads as 0.
        const auto duration = json.constFind(kVideoDuration);
        if (duration != json.constEnd())
            m_videoDuration = JsonRead::decimalInt(duration->toString());
        readInt(kImageWidth, m_imageWidth);
        readInt(kImageHeight, m_imageHeight);
        break;
    }
    case MessageFileType::Image:
    case MessageFileType::Gif:
        readInt(kImageWidth, m_imageWidth);
        readInt(kImageHeight, m_imageHeight);
        break;
    case MessageFileType::PushToTalk:
        readInt(kPushToTalkDuration, m_pushToTalkDuration);
        break;
    default:
        break;
    }
}

void FileMessage::fromDBJson(const QJsonObject &json)
{
    fromJson(json);
    const auto path = json.constFind(MessageKeys::kFileLocalPath);
    // fromJson() does not touch the path, so without this key the earlier one stays.
    if (path != json.constEnd())
        m_filePath = path->toString();
}
