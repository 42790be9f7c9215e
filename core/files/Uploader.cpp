/*
 * Runs one upload job as a chain of signals: startUpload begins the hashing, the hash starts the
 * API request, and then either a result for an existing file ends the job or an opened session
 * goes to the session handler for the transfer. m_currentRequest is the shared state: while it is
 * filled the uploader is busy, and slots compare their file path with it to drop signals that
 * belong to another job. Finishing, failing and cancelling each clear it before they emit, so a
 * listener can start the next upload from its slot.
 */
#include "files/Uploader.h"

#include "model/file/FileMetaTypes.h"
#include "platform/Logger.h"

#include <QFileInfo>

const QString Uploader::kUploadFailedMessage = QStringLiteral("_uploadFailed");

Uploader::Uploader(QObject *parent)
    : QObject(parent), m_apiHandler(this), m_sessionHandler(this), m_hashCalculator(this)
{
    registerFileMetaTypes();
    connect(&m_hashCalculator, &UploadHashCalculator::hashingStarted, this, &Uploader::hashingStarted);
    connect(&m_hashCalculator, &UploadHashCalculator::hashResult, this, &Uploader::hashingFinished);
    connect(&m_hashCalculator, &UploadHashCalculator::error, this, &Uploader::hashingError);
    connect(&m_apiHandler, &UploadApiHandler::fileExists, this, &Uploader::fileExists);
    connect(&m_apiHandler, &UploadApiHandler::uploadSessionStarted, this,
            &Uploader::uploadSessionStarted);
    connect(&m_apiHandler, &UploadApiHandler::error, this, &Uploader::apiError);
    connect(&m_sessionHandler, &UploadSessionHandler::uploadProgress, this,
            &Uploader::sessionProgress);
    connect(&m_sessionHandler, &UploadSessionHandler::finished, this, &Uploader::sessionFinished);
    connect(&m_sessionHandler, &UploadSessionHandler::error, this, &Uploader::sessionError);
}

void Uploader::setTiming(const UploadTiming &timing)
{
    m_apiHandler.setTiming(timing);
    m_sessionHandler.setTiming(timing);
    m_hashCalculator.setNoticeInterval(timing.hashingNoticeMs);
}

bool Uploader::startUpload(const UploadRequest &req, bool skipExistCheck)
{
    if (req.filePath().isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("filePath is empty"));
        return false;
    }
    if (!m_currentRequest.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("currentRequest is not empty"));
        return false;
    }
    // Peers and the file server take no larger file; nothing is sent for one.
    if (QFileInfo(req.filePath()).size() > FileMessage::maxFileSize()) {
        KLOG(Logger::Warning, QStringLiteral("%1 refused, larger than the size limit")
                                  .arg(req.filePath()));
        return false;
    }
    if (!m_hashCalculator.start(req.filePath())) {
        KLOG(Logger::Debug, QStringLiteral("could not startHashing"));
        return false;
    }
    // Stored only after hashing has started, so a refusal above leaves the members unchanged.
    m_currentRequest = req;
    m_skipExistCheck = skipExistCheck;
    return true;
}

void Uploader::cancel(const UploadRequest &req)
{
    if (m_currentRequest.isEmpty() || req.filePath() != m_currentRequest.filePath())
        return;
    // Cleared before the handlers are cancelled: if one of them reports an error on the way,
    // fail() finds no request and emits nothing, and uploadCanceled stays the job's one ending.
    m_currentRequest.clear();
    m_skipExistCheck = false;
    m_apiHandler.cancel();
    m_sessionHandler.cancel();
    m_hashCalculator.cancel();
    emit uploadCanceled(req.filePath());
}

bool Uploader::isCurrent(const QString &filePath) const
{
    // The first test keeps an idle uploader from matching an empty path.
    return !m_currentRequest.isEmpty() && filePath == m_currentRequest.filePath();
}

void Uploader::hashingStarted(const QString &filePath)
{
    if (isCurrent(filePath))
        emit uploadHashingStarted();
}

void Uploader::hashingFinished(const QString &filePath, const QString &hash)
{
    if (!isCurrent(filePath))
        return;
    // The hash has to be in the request before it is passed on, since the session request later
    // copies it from there.
    m_currentRequest.setFileHash(hash);
    m_apiHandler.startRequest(m_currentRequest, m_skipExistCheck);
}

void Uploader::hashingError(const QString &filePath)
{
    if (isCurrent(filePath))
        fail();
}

void Uploader::fileExists(const UploadRequest &req, const UploadExistApiResult &result)
{
    if (!isCurrent(req.filePath()) || result.isEmpty())
        return;
    // A file the server already has ends the job through the same path as a finished transfer,
    // without a session being opened.
    finish(req.filePath(), result);
}

void Uploader::uploadSessionStarted(const UploadRequest &, const UploadSession &session)
{
    m_sessionHandler.upload(session);
}

void Uploader::apiError()
{
    fail();
}

void Uploader::sessionProgress(qlonglong uploaded, qlonglong total)
{
    emit uploadProgress(m_currentRequest.filePath(), uploaded, total);
}

void Uploader::sessionFinished(const UploadSession &session, const UploadResult &result)
{
    if (m_currentRequest.isEmpty())
        return;
    // A result for another path fails the running job, so that one file's id and URLs are not
    // reported for another.
    if (session.filePath() != m_currentRequest.filePath()) {
        KLOG(Logger::Debug, QStringLiteral("file paths do not check"));
        fail();
        return;
    }
    finish(session.filePath(), result);
}

void Uploader::sessionError()
{
    fail(m_sessionHandler.failureCode());
}

// Ends the job as failed: code 0 is reported as 100, while a code of 7 would go out as 7. Without
// a job it does nothing, so a second error of the same job is not reported again. The path is
// copied first because the signal needs it after the request is cleared.
void Uploader::fail(int code)
{
    if (m_currentRequest.isEmpty())
        return;
    const QString filePath = m_currentRequest.filePath();
    m_currentRequest.clear();
    m_skipExistCheck = false;
    emit uploadFailed(filePath, code != 0 ? code : kUploadFailedCode, kUploadFailedMessage);
}

void Uploader::finish(const QString &filePath, const UploadResult &result)
{
    m_currentRequest.clear();
    m_skipExistCheck = false;
    emit uploadDone(filePath, result.fileId(), result.fileUrl(), result.thumbnailUrl());
}
