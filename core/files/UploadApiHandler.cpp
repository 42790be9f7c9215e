/*
 * Runs an upload's preparation as a chain: existence check, then session start, ending in one of
 * three signals. m_currentReq is the job's only state; it is empty when no job runs, and results
 * that arrive then are ignored.
 */
#include "files/UploadApiHandler.h"

UploadApiHandler::UploadApiHandler(QObject *parent)
    : QObject(parent), m_existApi(this), m_startSessionApi(this)
{
    connect(&m_existApi, &UploadExistApi::result, this, &UploadApiHandler::existResult);
    connect(&m_existApi, &UploadExistApi::error, this, &UploadApiHandler::existError);
    connect(&m_startSessionApi, &UploadStartSessionApi::error, this,
            &UploadApiHandler::startSessionError);
    connect(&m_startSessionApi, &UploadStartSessionApi::result, this,
            &UploadApiHandler::startSessionResult);
}

void UploadApiHandler::setTiming(const UploadTiming &timing)
{
    m_existApi.setTiming(timing);
    m_startSessionApi.setTiming(timing);
}

void UploadApiHandler::startRequest(const UploadRequest &req, bool skipExistCheck)
{
    // Without a check there is no file information from the server, so an empty one is passed.
    const bool started = skipExistCheck ? startUploadSession(req, UploadFileInfo())
                                        : startFileExist(req);
    if (!started) {
        doError();
        return;
    }
    m_currentReq = req;
}

void UploadApiHandler::cancel()
{
    m_existApi.cancel();
    m_startSessionApi.cancel();
    m_currentReq.clear();
}

bool UploadApiHandler::startFileExist(const UploadRequest &req)
{
    return m_existApi.startFileExist(req);
}

bool UploadApiHandler::startUploadSession(const UploadRequest &req, const UploadFileInfo &fileInfo)
{
    return m_startSessionApi.startSession(req, fileInfo);
}

void UploadApiHandler::doError()
{
    // Cleared before the signal, so that a receiver may start the next upload from within it.
    m_currentReq.clear();
    emit error();
}

void UploadApiHandler::existResult(const UploadExistApiResult &result, const UploadFileInfo &info)
{
    processExistResult(result, info);
}

void UploadApiHandler::processExistResult(const UploadExistApiResult &result,
                                          const UploadFileInfo &info)
{
    // An empty request means the job was cancelled or has ended, so a late result must not open a
    // session.
    if (m_currentReq.isEmpty())
        return;
    if (result.exists() && !result.isEmpty()) {
        // The copy carries the request into the signal after the member is cleared.
        const UploadRequest req = m_currentReq;
        m_currentReq.clear();
        emit fileExists(req, result);
        return;
    }
    // What the check learned about the file goes on into the session start.
    if (!startUploadSession(m_currentReq, info))
        doError();
}

void UploadApiHandler::existError()
{
    doError();
}

void UploadApiHandler::startSessionError()
{
    doError();
}

void UploadApiHandler::startSessionResult(const UploadSession &session)
{
    if (m_currentReq.isEmpty())
        return;
    const UploadRequest req = m_currentReq;
    m_currentReq.clear();
    emit uploadSessionStarted(req, session);
}
