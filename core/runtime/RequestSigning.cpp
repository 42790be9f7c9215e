/*
 * Signs a JSON object in place: an "AuthValue" slot goes in, the compact text plus token is
 * hashed, and the hex digest replaces the slot's value. Hashing and posting both serialise through
 * compactJson, so they agree on key order and spacing.
 */
#include "runtime/RequestSigning.h"

#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"

#include <QJsonDocument>

namespace RequestSigning {

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString authValue(const QByteArray &data, const QString &token, const QString &hashMethod)
{
    return QString::fromLatin1(CryptoHelper::hash(data + token.toUtf8(), hashMethod).toHex());
}

QString jsonAuthValue(const QJsonObject &object, const QString &token, const QString &hashMethod)
{
    return authValue(compactJson(object), token, hashMethod);
}

bool insertAuthValue(QJsonObject &object)
{
    // The slot must exist before hashing, because the key itself is part of the hashed text.
    if (!object.contains(kAuthValueKey))
        object.insert(kAuthValueKey, QString());
    const QString signature = jsonAuthValue(object, Globals::token(), Globals::hashMethod());
    object.insert(kAuthValueKey, signature);
    return !signature.isEmpty();
}

QByteArray signedJson(QJsonObject &object)
{
    if (!insertAuthValue(object))
        return QByteArray();
    return compactJson(object);
}

} // namespace RequestSigning
