#pragma once

#include "webapi/ApiProcedure.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Builds and signs web-API request bodies from the procedure field tables, and offers
// the small generators other clients share (request ids, random text, the timestamp
// text, signatures, the client-version text). Each request controller owns one and uses
// it on the core thread; the static operations keep no state and suit any thread.
class PacketGenerator
{
public:
    // Makes sure the store holds "Language" and saves the store.
    PacketGenerator();

    // Completes `inputs` in place (setting and generated values replace the caller's),
    // fills `outputs` with the generated fields and, under "OutputToSend", the request
    // object, and writes the procedure's kept settings. False when a required input or
    // setting is missing or the request cannot be signed: nothing may then be posted.
    bool generatePacket(ApiProcedure::Type procedure, QHash<QString, QJsonValue> &inputs,
                        QHash<QString, QJsonValue> &outputs);

    // The timestamp text followed by 7 random characters (20 while the timestamp has
    // 13 digits).
    static QString generateRequestId();
    // That many letters and digits; empty for a length of 0 or less.
    static QString randomString(int length);
    // The server-corrected time in milliseconds since the epoch, as decimal digits.
    static QString currentTimestamp();
    // The settings text "Language"; "FA" (also put into the store, in memory) when absent.
    static QString readLanguage();

    // The exact bytes a request object is posted as: compact, keys in ascending order,
    // UTF-8. A signature is computed over these bytes.
    static QByteArray compactJson(const QJsonObject &object);

    // Lowercase hex digest of `data` followed by the token, by the hash named
    // "SHA1", "SHA256" or "SHA512"; empty for any other name.
    static QString authValue(const QByteArray &data, const QString &token,
                             const QString &hashMethod);
    // authValue of the object's compact text; the caller puts an empty "AuthValue" in first.
    static QString jsonAuthValue(const QJsonObject &object, const QString &token,
                                 const QString &hashMethod);
    // Signs the object with the session's token and hash method (an "AuthValue" already
    // there is part of the signed text). False, with "AuthValue" left empty, when the
    // session's hash method is unknown.
    static bool insertAuthValue(QJsonObject &object);
    // insertAuthValue, then the object's compact text; empty when it cannot be signed.
    static QByteArray signedJson(QJsonObject &object);

    // The activation proof: the hex digest of phone number, PIN code, server timestamp
    // and server nonce (in that order); empty for an unknown hash method.
    static QString verificationToken(const QString &phoneNumber, const QString &pinCode,
                                     const QString &serverNonce,
                                     const QString &serverTimestamp,
                                     const QString &hashMethod);
    // "lin_" followed by the application version.
    static QString clientVersion();

private:
    static bool completeFields(ApiProcedure::Type procedure, QHash<QString, QJsonValue> &inputs,
                        QHash<QString, QJsonValue> &outputs);
    static bool checkUserInputFields(ApiProcedure::Type procedure,
                              const QHash<QString, QJsonValue> &inputs);
    static bool insertSettingFields(ApiProcedure::Type procedure, QHash<QString, QJsonValue> &inputs);
    static bool insertPGGeneratedFields(ApiProcedure::Type procedure,
                                 QHash<QString, QJsonValue> &inputs,
                                 QHash<QString, QJsonValue> &outputs);
    static bool generateOutputJson(ApiProcedure::Type procedure,
                            const QHash<QString, QJsonValue> &inputs,
                            QHash<QString, QJsonValue> &outputs);
    static bool saveShouldBeKeptSettings(ApiProcedure::Type procedure,
                                  const QHash<QString, QJsonValue> &inputs);
};
