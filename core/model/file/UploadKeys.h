#pragma once

#include <QString>

// The file server's upload vocabulary: the keys of its requests, replies and the local
// keys the upload records keep beside them, each defined once.
namespace UploadKeys {

inline const QString ResultCode = QStringLiteral("ResultCode");
inline const QString ResultMessage = QStringLiteral("ResultMessage");
// Signed-request envelope (the signature itself travels under RequestSigning's key).
inline const QString RequestId = QStringLiteral("RequestId");
inline const QString Username = QStringLiteral("Username");
inline const QString HashMethod = QStringLiteral("HashMethod");
// The file described in an existence check or a session start.
inline const QString Type = QStringLiteral("Type");
inline const QString Category = QStringLiteral("category");
inline const QString FileName = QStringLiteral("FileName");
inline const QString FileHash = QStringLiteral("FileHash");
inline const QString FileSize = QStringLiteral("FileSize");
inline const QString HasThumbnail = QStringLiteral("HasThumbnail");
inline const QString ThumbFileName = QStringLiteral("ThumbFileName");
inline const QString ThumbFileSize = QStringLiteral("ThumbFileSize");
// Local keys of a stored session request.
inline const QString FilePath = QStringLiteral("filePath");
inline const QString ThumbnailPath = QStringLiteral("thumbnailPath");
// A session the server opened.
inline const QString TokenId = QStringLiteral("TokenId");
inline const QString FileTokenUrl = QStringLiteral("FileTokenURL");
inline const QString ThumbnailTokenUrl = QStringLiteral("ThumbnailTokenURL");
inline const QString FinishTokenUrl = QStringLiteral("FinishTokenURL");
inline const QString ServerAddress = QStringLiteral("ServerAddress");
// A resumable upload's state; also the chunk request's header.
inline const QString UploadOffset = QStringLiteral("Upload-Offset");
inline const QString UploadLength = QStringLiteral("Upload-Length");
// A stored file.
inline const QString FileId = QStringLiteral("FileId");
inline const QString FileUrl = QStringLiteral("FileURL");
inline const QString ThumbnailUrl = QStringLiteral("ThumbnailURL");
// The existence check's answer and its words.
inline const QString State = QStringLiteral("State");
inline const QString Exists = QStringLiteral("exists");
inline const QString NotExists = QStringLiteral("notExists");

// The code of a reply that did what was asked.
constexpr int kResultOk = 200;

// The file server's answers for an upload session it holds no more: its time ran out, or it
// never knew it. The upload cannot go on; only a new one can start.
enum SessionGoneCode { SessionExpired = 340, SessionUnknown = 341 };
inline bool isSessionGone(int resultCode)
{
    return resultCode == SessionExpired || resultCode == SessionUnknown;
}

} // namespace UploadKeys
