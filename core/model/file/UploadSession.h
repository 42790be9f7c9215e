#pragma once

#include "model/file/UploadSessionRequest.h"
#include "model/file/UploadSessionResponse.h"

#include <QMetaType>

// An opened upload session: the request as sent (with the local file and thumbnail paths)
// joined with the server's token URLs; everything the chunked transfer needs.
class UploadSession : public UploadSessionRequest, public UploadSessionResponse
{
public:
    UploadSession() = default;
    UploadSession(const UploadSessionRequest &request, const UploadSessionResponse &response)
        : UploadSessionRequest(request), UploadSessionResponse(response) {}
    UploadSession(const UploadSession &) = default;
    UploadSession &operator=(const UploadSession &) = default;

    void clear() override;
    // Either part is empty.
    bool isEmpty() const override;
    // The response's object with every key of the request's (the request wins a clash).
    QJsonObject toJson() const override;
    // The request part, then (only when that succeeded) the response part.
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;
};

Q_DECLARE_METATYPE(UploadSession)
