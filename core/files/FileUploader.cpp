/*
 * Drives a resumable upload as a loop of requests and replies. uploadFile picks path and URL and
 * asks for the status; the status reply fills m_status, and processStatus then either finishes or
 * posts the chunk at its offset. Each accepted chunk reply moves that offset and enters
 * processStatus again. Two counters bound the loop: m_tries for posts that fail, m_stalledReplies
 * for replies that do not advance. Endings go through doError or doFinished, which clear the
 * transfer's state before they signal.
 */
#include "files/FileUploader.h"

#include "model/file/UploadKeys.h"
#include "network/UploadNetworkHandler.h"
#include "platform/Logger.h"

#include <QFile>

FileUploader::FileUploader(QObject *parent)
    : UploadApiBase(parent)
    , m_chunkHandler(new UploadNetworkHandler(this))
    , m_statusHandler(new UploadNetworkHandler(this))
{
    connect(m_chunkHandler, &NetworkHandlerBase::replyReady, this, &FileUploader::uploadReplyReady);
    connect(m_chunkHandler, &NetworkHandlerBase::timeout, this, &FileUploader::uploadTimeout);
    connect(m_chunkHandler, &NetworkHandlerBase::error, this, &FileUploader::uploadError);
    connect(m_chunkHandler, &NetworkHandlerBase::uploadProgress, this,
            &FileUploader::nhUploadProgress);
    connect(m_statusHandler, &NetworkHandlerBase::replyReady, this,
            &FileUploader::uploadStateReplyReady);
    connect(m_statusHandler, &NetworkHandlerBase::timeout, this, &FileUploader::stateTimeout);
    connect(m_statusHandler, &NetworkHandlerBase::error, this, &FileUploader::stateError);
}

void FileUploader::uploadFile(const UploadSession &session)
{
    // reset() leaves the failure code alone so that it can be read after error(); it is cleared
    // only here, when the next transfer starts.
    m_failureCode = 0;
    if (extractFilePathAndFileUrl(session))
        fetchStatus();
}

void FileUploader::cancel()
{
    m_chunkHandler->abortRequest();
    m_statusHandler->abortRequest();
}

bool FileUploader::extractFilePathAndFileUrl(const UploadSession &session)
{
    if (m_thumbnailMode) {
        // A session without a thumbnail counts as done: finished() is emitted from inside
        // uploadFile, before any request is made.
        if (!session.hasThumbnail()) {
            doFinished();
            return false;
        }
        if (session.thumbnailPath().isEmpty() || session.thumbnailTokenUrl().isEmpty()) {
            refuseReply(QStringLiteral("the session has no thumbnail address"));
            doError();
            return false;
        }
        m_filePath = session.thumbnailPath();
        m_url = session.thumbnailTokenUrl();
        return true;
    }
    if (session.filePath().isEmpty() || session.fileTokenUrl().isEmpty()) {
        doError();
        return false;
    }
    m_filePath = session.filePath();
    m_url = session.fileTokenUrl();
    return true;
}

void FileUploader::fetchStatus()
{
    m_statusHandler->requestStatus(m_url);
}

void FileUploader::uploadStateReplyReady(const QByteArray &array)
{
    m_tries = 0;
    QJsonObject reply;
    int code = 0;
    QString message;
    UploadStatus status;
    // The result code is looked at before the status fields, so a reply about a forgotten session
    // ends with its own code and not as an unreadable status. sessionGone has already signalled
    // the error by then, hence the bare return.
    if (parseReply(array, reply) && decomposeResult(reply, code, message) && sessionGone(code))
        return;
    if (!parseReply(array, reply) || !decomposeResult(reply, code, message)
        || !status.fromJson(reply)) {
        refuseReply(QStringLiteral("the upload status is unreadable"));
        doError();
        return;
    }
    m_status = status;
    m_stalledReplies = 0;
    processStatus(status);
}

void FileUploader::processStatus(const UploadStatus &status)
{
    if (status.isFinished())
        doFinished();
    else
        goToNextChunk(status);
}

void FileUploader::goToNextChunk(const UploadStatus &status)
{
    if (status.isEmpty())
        return;
    // The last chunk is whatever remains: a file of 450000 bytes goes out as 200000, 200000 and
    // 50000, from offsets 0, 200000 and 400000.
    const qint64 chunkSize = qMin(kChunkBytes, status.getLength() - status.getOffset());
    QByteArray bytes;
    QFile file(m_filePath);
    // A failed open, a failed seek and an offset at or past the end all leave bytes empty, so the
    // one check below covers them.
    if (chunkSize > 0 && file.open(QIODevice::ReadOnly) && file.seek(status.getOffset()))
        bytes = file.read(chunkSize);
    file.close();
    // Without a chunk nothing would ever answer: the transfer fails instead of waiting.
    if (bytes.isEmpty()) {
        // Logged before doError, which clears m_filePath and also m_status, the object that status
        // may refer to.
        KLOG(Logger::Warning, QStringLiteral("no chunk at offset %1 of %2 in %3")
                                  .arg(status.getOffset()).arg(status.getLength()).arg(m_filePath));
        doError();
        return;
    }
    uploadChunk(status, bytes);
}

void FileUploader::uploadChunk(const UploadStatus &status, const QByteArray &bytes)
{
    m_chunkHandler->postChunk(m_url, status.getOffset(), bytes);
    // Counts posts since the last accepted reply, the first one included.
    ++m_tries;
}

void FileUploader::uploadReplyReady(const QByteArray &array)
{
    if (!processUploadResponse(array))
        doError();
}

bool FileUploader::processUploadResponse(const QByteArray &array)
{
    QJsonObject reply;
    int code = 0;
    QString message;
    if (!parseReply(array, reply) || !decomposeResult(reply, code, message)) {
        refuseReply(QStringLiteral("the chunk reply is unreadable"));
        return false;
    }
    // True here means handled, not successful: sessionGone has already emitted error(), and
    // returning false would make uploadReplyReady emit it a second time.
    if (sessionGone(code))
        return true;
    const qint64 offset = UploadStatus::offsetOf(reply);
    if (offset < 0) {
        refuseReply(QStringLiteral("the chunk reply names a negative offset"));
        return false;
    }
    if (!advancing(offset)) {
        refuseReply(QStringLiteral("the server's offset has not advanced for %1 replies")
                        .arg(m_stalledReplies));
        return false;
    }
    m_status.setOffset(offset);
    // Must come before processStatus, which resets m_status when the file is complete.
    doProgress();
    m_tries = 0;
    processStatus(m_status);
    return true;
}

bool FileUploader::advancing(qint64 offset)
{
    // The chunk just sent started at the status offset; a reply that names it or less
    // took nothing of it.
    if (offset > m_status.getOffset()) {
        m_stalledReplies = 0;
        return true;
    }
    // With a limit of 3, the first and second stalled replies in a row return true and the chunk
    // is sent again from the offset the reply named; the third returns false and the transfer
    // fails. m_tries cannot bound this case, since each accepted reply sets it back to 0.
    return ++m_stalledReplies < m_timing.maxStalledReplies;
}

void FileUploader::nhUploadProgress(qint64 uploaded, qint64 total)
{
    if (total == 0 || m_status.isEmpty())
        return;
    // The handler counts within the current chunk, so the offset is added: 50000 bytes sent of a
    // chunk that starts at 200000 are reported as 250000.
    emit uploadProgress(m_status.getOffset() + uploaded, m_status.getLength());
}

void FileUploader::doProgress()
{
    emit uploadProgress(m_status.getOffset(), m_status.getLength());
}

void FileUploader::uploadError()
{
    // m_tries already includes the post that failed, so with kMaxChunkTries at 4 the first three
    // failures send the chunk again and the fourth ends the transfer.
    if (m_tries >= kMaxChunkTries)
        doError();
    else
        tryAgain();
}

void FileUploader::uploadTimeout()
{
    uploadError();
}

void FileUploader::tryAgain()
{
    if (m_filePath.isEmpty() || m_url.isEmpty()) {
        doError();
        return;
    }
    // m_status still holds the last offset the server named, so the same chunk is read from disk
    // and posted again without a new status request.
    processStatus(m_status);
}

void FileUploader::stateError()
{
    doError();
}

void FileUploader::stateTimeout()
{
    doError();
}

void FileUploader::reset()
{
    m_tries = 0;
    m_filePath.clear();
    m_url.clear();
    m_status.clear();
    m_stalledReplies = 0;
}

bool FileUploader::sessionGone(int resultCode)
{
    if (!UploadKeys::isSessionGone(resultCode))
        return false;
    refuseReply(QStringLiteral("the server holds the session no more (%1)").arg(resultCode));
    // Set before doError so that a listener of error() can already read it through failureCode().
    m_failureCode = resultCode;
    doError();
    return true;
}

void FileUploader::doError()
{
    // Clearing comes first because a listener may start the next transfer from its slot; a later
    // reset would wipe that transfer's path and URL.
    reset();
    emit error();
}

void FileUploader::doFinished()
{
    reset();
    emit finished();
}
