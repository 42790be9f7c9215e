#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// How the service's servers (the web API, the file servers, the sticker server) check that
// a JSON request comes from the signed-in session: a digest, by the session's hash method,
// over the request's compact text (holding an empty "AuthValue") followed by the token.
// Stateless; any thread.
namespace RequestSigning {

// The key the signature travels under.
inline const QString kAuthValueKey = QStringLiteral("AuthValue");

// The exact bytes a request object is posted as: compact, keys in ascending order, UTF-8.
QByteArray compactJson(const QJsonObject &object);
// Lowercase hex digest of `data` followed by the token's UTF-8 bytes, by the hash named
// "SHA1", "SHA256" or "SHA512"; empty for any other name.
QString authValue(const QByteArray &data, const QString &token, const QString &hashMethod);
// authValue of the object's compact text; the caller puts an empty "AuthValue" in first.
QString jsonAuthValue(const QJsonObject &object, const QString &token, const QString &hashMethod);
// Signs the object with the session's token and hash method (an "AuthValue" already there
// is part of the signed text). False, with "AuthValue" left empty, when the session's hash
// method is unknown.
bool insertAuthValue(QJsonObject &object);
// insertAuthValue, then the object's compact text; empty when it cannot be signed.
QByteArray signedJson(QJsonObject &object);

} // namespace RequestSigning
