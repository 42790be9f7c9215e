#pragma once

#include "files/SignedUploadApi.h"
#include "model/file/UploadFileInfo.h"
#include "model/file/UploadRequest.h"
#include "model/file/UploadSession.h"

// Opens an upload session on the file server ("ru/start_session"): describes the file and
// its thumbnail in a signed request, with up to three tries, and hands on the session the
// server opened. Owned by the upload API handler.
class UploadStartSessionApi : public SignedUploadApi
{
    Q_OBJECT

public:
    explicit UploadStartSessionApi(QObject *parent = nullptr);

    // Builds the session request from req and fileInfo (the existence check's; when empty,
    // the file is looked at now) and sends its first try; false, with nothing sent, when the
    // request cannot be built or signed.
    bool startSession(const UploadRequest &req, const UploadFileInfo &fileInfo);
    // Sends the first try of a built request.
    bool startSession(const UploadSessionRequest &request);

    UploadSessionRequest sessionRequest() const { return m_sessionRequest; }
    void setSessionRequest(const UploadSessionRequest &request) { m_sessionRequest = request; }

    static bool createSessionRequest(const UploadRequest &req, const UploadFileInfo &fileInfo,
                                     UploadSessionRequest &sessionReq);
    static bool setFileFields(const UploadRequest &req, const UploadFileInfo &fileInfo,
                              UploadSessionRequest &sessionReq);
    static bool setThumbnailFields(const UploadRequest &req, UploadSessionRequest &sessionReq);
    // The signed body; false for an empty request or one that cannot be signed.
    static bool getStartSessionData(const UploadSessionRequest &request, QByteArray &body);

signals:
    void result(UploadSession response);

protected:
    bool buildBody(QByteArray &body) override;
    bool acceptReply(const QJsonObject &reply) override;
    void forget() override;

private:
    UploadSessionRequest m_sessionRequest;
};
