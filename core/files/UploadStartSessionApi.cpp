/*
 * Turns an upload request into the signed JSON body that opens a session, and the server's answer
 * into an UploadSession for the listeners of result. startSession keeps the session request in
 * m_sessionRequest and starts the job; buildBody reads that member, and acceptReply joins it with
 * the reply. The member is the state shared between sending and answering, so it has to stay set
 * until the answer is taken.
 */
#include "files/UploadStartSessionApi.h"

#include "model/file/FileMetaTypes.h"
#include "model/file/UploadKeys.h"
#include "runtime/Globals.h"
#include "runtime/RandomString.h"
#include "runtime/RequestSigning.h"

namespace {
const QString kPath = QStringLiteral("ru/start_session");
}

UploadStartSessionApi::UploadStartSessionApi(QObject *parent)
    : SignedUploadApi(kPath, parent)
{
    registerFileMetaTypes();
}

bool UploadStartSessionApi::startSession(const UploadRequest &req, const UploadFileInfo &fileInfo)
{
    UploadSessionRequest request;
    return createSessionRequest(req, fileInfo, request) && startSession(request);
}

bool UploadStartSessionApi::startSession(const UploadSessionRequest &request)
{
    // The new request is stored before startJob because buildBody takes its data from the member.
    // If the start fails, the earlier request is put back, so a refused call leaves the object as
    // it was.
    const UploadSessionRequest previous = m_sessionRequest;
    m_sessionRequest = request;
    if (startJob())
        return true;
    m_sessionRequest = previous;
    return false;
}

bool UploadStartSessionApi::createSessionRequest(const UploadRequest &req,
                                                 const UploadFileInfo &fileInfo,
                                                 UploadSessionRequest &sessionReq)
{
    sessionReq.clear();
    if (!setFileFields(req, fileInfo, sessionReq) || !setThumbnailFields(req, sessionReq))
        return false;
    sessionReq.setType(req.sessionType());
    sessionReq.setCategory(req.category());
    return true;
}

bool UploadStartSessionApi::setFileFields(const UploadRequest &req, const UploadFileInfo &fileInfo,
                                          UploadSessionRequest &sessionReq)
{
    UploadFileInfo info = fileInfo;
    // An empty info is read from the file itself. A failure returns before the first setter, so
    // this method has then written nothing to sessionReq.
    if (info.isEmpty() && !UploadFileInfo::fromFile(req.filePath(), info))
        return false;
    sessionReq.setFileInfo(info);
    sessionReq.setFilePath(req.filePath());
    sessionReq.setFileHash(req.fileHash());
    return true;
}

bool UploadStartSessionApi::setThumbnailFields(const UploadRequest &req,
                                               UploadSessionRequest &sessionReq)
{
    sessionReq.setHasThumbnail(req.hasThumbnail());
    if (!sessionReq.hasThumbnail())
        return true;
    sessionReq.setThumbnailPath(req.thumbnailFilePath());
    UploadFileInfo thumbnail;
    // The flag and the path are already set when this read fails, so sessionReq is complete only
    // after a true return.
    if (!UploadFileInfo::fromFile(req.thumbnailFilePath(), thumbnail))
        return false;
    sessionReq.setThumbFileInfo(thumbnail);
    return true;
}

bool UploadStartSessionApi::getStartSessionData(const UploadSessionRequest &request,
                                                QByteArray &body)
{
    if (request.isEmpty())
        return false;
    QJsonObject object = request.toJson();
    object.insert(UploadKeys::RequestId, generateRequestId());
    object.insert(UploadKeys::Username, Globals::userName());
    object.insert(UploadKeys::HashMethod, Globals::hashMethod());
    // Signed last, when each field is in the object; a field inserted later would not be part of
    // the signed body.
    body = RequestSigning::signedJson(object);
    return !body.isEmpty();
}

bool UploadStartSessionApi::buildBody(QByteArray &body)
{
    return getStartSessionData(m_sessionRequest, body);
}

bool UploadStartSessionApi::acceptReply(const QJsonObject &reply)
{
    UploadSessionResponse response;
    if (!response.fromJson(reply))
        return false;
    const UploadSession session(m_sessionRequest, response);
    // The session is built before forget() empties the member. forget() comes before the signal,
    // so a slot that starts another session at once does not lose its new request.
    forget();
    emit result(session);
    return true;
}

void UploadStartSessionApi::forget()
{
    m_sessionRequest.clear();
}
