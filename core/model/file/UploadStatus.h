#pragma once

#include "runtime/AbstractJsonable.h"

#include <QMetaType>

// The file server's view of one resumable upload: how many bytes it holds ("Upload-Offset")
// of how many ("Upload-Length").
class UploadStatus : public AbstractJsonable
{
public:
    UploadStatus() = default;
    UploadStatus(qint64 offset, qint64 length) : m_offset(offset), m_length(length) {}
    UploadStatus(const UploadStatus &) = default;
    UploadStatus &operator=(const UploadStatus &) = default;

    void clear() override;
    // A length of 0 or less, or a negative offset.
    bool isEmpty() const override;
    // The offset as a JSON number, the length as decimal text.
    QJsonObject toJson() const override;
    // The offset only as a JSON number (truncated); the length as decimal text or a number.
    bool fromJson(const QJsonObject &json) override;

    // Not empty, and every byte is on the server.
    bool isFinished() const { return !isEmpty() && m_offset == m_length; }
    qint64 getOffset() const { return m_offset; }
    void setOffset(qint64 offset) { m_offset = offset; }
    qint64 getLength() const { return m_length; }
    void setLength(qint64 length) { m_length = length; }

    // The offset a reply names: a JSON number, truncated; anything else (or none) is 0.
    static qint64 offsetOf(const QJsonObject &json);

private:
    qint64 m_offset = 0;
    qint64 m_length = 0;
};

Q_DECLARE_METATYPE(UploadStatus)
