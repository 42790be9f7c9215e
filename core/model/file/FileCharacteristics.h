#pragma once

#include "runtime/AbstractDBJsonable.h"

#include <QString>

// The file database's record of one URL: where the local copy lies and the MD5 digest it
// had when it was recorded. Its keys are local-only; the stored form is the JSON form.
class FileCharacteristics : public AbstractDBJsonable
{
public:
    FileCharacteristics() = default;
    FileCharacteristics(const QString &url, const QString &path, const QString &hash)
        : m_path(path), m_url(url), m_hash(hash) {}

    void clear() override;
    // Empty when any field is.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    // A missing key empties its field; true when no field is empty afterwards.
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override { return toJson(); }
    bool fromDBJson(const QJsonObject &json) override { return fromJson(json); }

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    // 32 lower-case hexadecimal digits.
    QString hash() const { return m_hash; }
    void setHash(const QString &hash) { m_hash = hash; }

private:
    QString m_path;
    QString m_url;
    QString m_hash;
};
