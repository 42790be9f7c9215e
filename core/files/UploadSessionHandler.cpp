/*
 * Drives an upload session through three steps, each started by the finished signal of the one
 * before: thumbnail, file, closing. m_session is set for the whole run and marks the handler as
 * busy; an error in any step goes through fail, which ends the run.
 */
#include "files/UploadSessionHandler.h"

#include "files/FileUploader.h"
#include "files/UploadFinalizer.h"

UploadSessionHandler::UploadSessionHandler(QObject *parent)
    : QObject(parent)
    , m_fileUploader(new FileUploader(this))
    , m_thumbnailUploader(new FileUploader(this))
    , m_finalizer(new UploadFinalizer(this))
{
    // Both uploaders get the same session; this mode is what makes one of them send the thumbnail.
    m_thumbnailUploader->setThumbnailMode(true);
    connect(m_thumbnailUploader, &FileUploader::finished, this,
            &UploadSessionHandler::thumbnailUploadFinished);
    connect(m_fileUploader, &FileUploader::finished, this, &UploadSessionHandler::fileUploadFinished);
    connect(m_thumbnailUploader, &FileUploader::error, this, &UploadSessionHandler::thumbnailError);
    connect(m_fileUploader, &FileUploader::error, this, &UploadSessionHandler::fileError);
    connect(m_fileUploader, &FileUploader::uploadProgress, this,
            &UploadSessionHandler::fileUploadProgress);
    connect(m_finalizer, &UploadFinalizer::error, this, &UploadSessionHandler::finalizeError);
    connect(m_finalizer, &UploadFinalizer::finished, this, &UploadSessionHandler::finalized);
}

void UploadSessionHandler::setTiming(const UploadTiming &timing)
{
    m_fileUploader->setTiming(timing);
    m_thumbnailUploader->setTiming(timing);
}

bool UploadSessionHandler::upload(const UploadSession &session)
{
    if (session.isEmpty() || !m_session.isEmpty())
        return false;
    m_session = session;
    m_failureCode = 0;
    // The file is not started here: thumbnailUploadFinished does that, so every session passes
    // through the thumbnail uploader first.
    m_thumbnailUploader->uploadFile(m_session);
    return true;
}

void UploadSessionHandler::cancel()
{
    // Cleared before the requests stop, so a finished signal that still arrives finds an empty
    // session and starts no further step.
    m_session.clear();
    m_fileUploader->cancel();
    m_thumbnailUploader->cancel();
    m_finalizer->cancel();
}

void UploadSessionHandler::thumbnailUploadFinished()
{
    if (!m_session.isEmpty())
        m_fileUploader->uploadFile(m_session);
}

void UploadSessionHandler::fileUploadFinished()
{
    if (!m_session.isEmpty())
        m_finalizer->finalize(m_session);
}

void UploadSessionHandler::finalized(const QString &filePath, const UploadResult &result)
{
    // A closing that does not belong to the current session's file is ignored.
    if (filePath != m_session.filePath())
        return;
    // Copied for the signal, then cleared before it, because upload() refuses a new session while
    // m_session is set.
    const UploadSession session = m_session;
    m_session.clear();
    emit finished(session, result);
}

void UploadSessionHandler::thumbnailError()
{
    fail(m_thumbnailUploader->failureCode());
}

void UploadSessionHandler::fileError()
{
    fail(m_fileUploader->failureCode());
}

void UploadSessionHandler::finalizeError()
{
    // Closing has no server code to pass on, so failureCode() gives the default 0.
    fail();
}

void UploadSessionHandler::fail(int code)
{
    // Session and code are settled before error() goes out, so a slot can read failureCode() and
    // call upload() again, which resets the code to 0.
    m_session.clear();
    m_failureCode = code;
    emit error();
}

void UploadSessionHandler::fileUploadProgress(qlonglong uploaded, qlonglong total)
{
    emit uploadProgress(uploaded, total);
}
