#pragma once

#include "files/SignedUploadApi.h"
#include "model/file/UploadExistApiResult.h"
#include "model/file/UploadFileInfo.h"
#include "model/file/UploadRequest.h"

// Asks the file server whether it holds a file with the request's content hash already
// ("file_exists/"), with up to three signed tries. Owned by the upload API handler.
class UploadExistApi : public SignedUploadApi
{
    Q_OBJECT

public:
    explicit UploadExistApi(QObject *parent = nullptr);

    // Sends the first try for req (hashed already); false, with nothing sent, when no file
    // is at its path or the body cannot be signed.
    bool startFileExist(const UploadRequest &req);

    UploadFileInfo fileInfo() const { return m_fileInfo; }
    void setFileInfo(const UploadFileInfo &info) { m_fileInfo = info; }

    // The signed body for req, the file's name and size read now into info.
    static bool getExistData(const UploadRequest &req, QByteArray &body, UploadFileInfo &info);

signals:
    // The server's answer and the file's name and size the check was made with.
    void result(UploadExistApiResult res, UploadFileInfo info);

protected:
    bool buildBody(QByteArray &body) override;
    bool acceptReply(const QJsonObject &reply) override;
    void forget() override;

private:
    UploadRequest m_request;
    UploadFileInfo m_fileInfo;
};
