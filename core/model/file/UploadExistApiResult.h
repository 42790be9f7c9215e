#pragma once

#include "model/file/UploadResult.h"

#include <QMetaType>

// The file server's answer to an existence check: whether it holds a file with that
// content ("State" "exists" or "notExists") and, when it does, the stored file.
class UploadExistApiResult : public UploadResult
{
public:
    UploadExistApiResult() = default;
    UploadExistApiResult(const UploadExistApiResult &) = default;
    UploadExistApiResult &operator=(const UploadExistApiResult &) = default;

    void clear() override;
    // An "exists" answer needs the stored file's id and URL; "notExists" is never empty.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // False without "State"; only the exact word "exists" means the file is there.
    bool fromJson(const QJsonObject &json) override;

    bool exists() const { return m_exists; }
    void setExists(bool exists) { m_exists = exists; }

private:
    bool m_exists = false;
};

Q_DECLARE_METATYPE(UploadExistApiResult)
