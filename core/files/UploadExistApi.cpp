/*
 * Asks the server whether a file's content is already stored, by sending its hash, name and size
 * in a signed body. startFileExist keeps the request, the base class calls back into buildBody for
 * the body, and acceptReply turns the reply into the result signal. The request and file info are
 * shared by these steps and last until forget clears them.
 */
#include "files/UploadExistApi.h"

#include "model/file/FileMetaTypes.h"
#include "model/file/UploadKeys.h"
#include "runtime/Globals.h"
#include "runtime/RandomString.h"
#include "runtime/RequestSigning.h"

namespace {
const QString kPath = QStringLiteral("file_exists/");
}

UploadExistApi::UploadExistApi(QObject *parent)
    : SignedUploadApi(kPath, parent)
{
    registerFileMetaTypes();
}

bool UploadExistApi::startFileExist(const UploadRequest &req)
{
    // buildBody reads m_request, so it is set before startJob; a refused start puts the earlier
    // request back.
    const UploadRequest previous = m_request;
    m_request = req;
    if (startJob())
        return true;
    m_request = previous;
    return false;
}

bool UploadExistApi::getExistData(const UploadRequest &req, QByteArray &body, UploadFileInfo &info)
{
    UploadFileInfo file;
    if (!UploadFileInfo::fromFile(req.filePath(), file))
        return false;
    QJsonObject object{
        {UploadKeys::RequestId, generateRequestId()},
        {UploadKeys::Username, Globals::userName()},
        {UploadKeys::HashMethod, Globals::hashMethod()},
        {RequestSigning::kAuthValueKey, QString()},
        {UploadKeys::FileName, file.fileName()},
        {UploadKeys::FileHash, req.fileHash()},
        {UploadKeys::FileSize, QString::number(file.fileSize())},
    };
    const QByteArray signedBody = RequestSigning::signedJson(object);
    if (signedBody.isEmpty())
        return false;
    // The outputs are written only after signing worked, so a failed call leaves the caller's
    // values untouched.
    info = file;
    body = signedBody;
    return true;
}

bool UploadExistApi::buildBody(QByteArray &body)
{
    return !m_request.isEmpty() && getExistData(m_request, body, m_fileInfo);
}

bool UploadExistApi::acceptReply(const QJsonObject &reply)
{
    UploadExistApiResult answer;
    if (!answer.fromJson(reply))
        return false;
    // forget() clears m_fileInfo, so the signal needs this copy. Clearing comes before the emit,
    // so a slot that starts another check does not have its new request wiped.
    const UploadFileInfo info = m_fileInfo;
    forget();
    emit result(answer, info);
    return true;
}

void UploadExistApi::forget()
{
    m_request.clear();
    m_fileInfo.clear();
}
