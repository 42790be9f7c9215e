/*
 * Joins the request and response halves by running each half's own method and combining the
 * outcomes. The class adds no fields, so all its state lives in its two bases.
 */
#include "model/file/UploadSession.h"

namespace {

QJsonObject merged(QJsonObject base, const QJsonObject &winning)
{
    for (auto it = winning.constBegin(); it != winning.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

void UploadSession::clear()
{
    UploadSessionRequest::clear();
    UploadSessionResponse::clear();
}

bool UploadSession::isEmpty() const
{
    return UploadSessionRequest::isEmpty() || UploadSessionResponse::isEmpty();
}

QJsonObject UploadSession::toJson() const
{
    return merged(UploadSessionResponse::toJson(), UploadSessionRequest::toJson());
}

bool UploadSession::fromJson(const QJsonObject &json)
{
    // A refused request half stops the reading: its fields are already overwritten, while the
    // response fields keep their old values.
    return UploadSessionRequest::fromJson(json) && UploadSessionResponse::fromJson(json);
}

QJsonObject UploadSession::toDBJson() const
{
    return merged(UploadSessionResponse::toDBJson(), UploadSessionRequest::toDBJson());
}

bool UploadSession::fromDBJson(const QJsonObject &json)
{
    // A missing local file path already fails the request half, and the response half is then not
    // read.
    return UploadSessionRequest::fromDBJson(json) && UploadSessionResponse::fromDBJson(json);
}
