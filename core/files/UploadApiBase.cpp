/*
 * Reads a file-server reply in two steps, JSON object first and result code second, and stops at
 * the first that fails.
 */
#include "files/UploadApiBase.h"

#include "model/JsonRead.h"
#include "model/file/UploadKeys.h"
#include "platform/Logger.h"

#include <QJsonDocument>

UploadApiBase::UploadApiBase(QObject *parent)
    : QObject(parent)
{
}

bool UploadApiBase::parseReply(const QByteArray &body, QJsonObject &object)
{
    if (body.isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Malformed JSON gives a null document, so it fails here just as an array does, and object
    // keeps its former value.
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

bool UploadApiBase::decomposeResult(const QJsonObject &object, int &resultCode,
                                    QString &resultMessage)
{
    // Presence is tested separately because a missing code would otherwise read as 0.
    if (!object.contains(UploadKeys::ResultCode) || !object.contains(UploadKeys::ResultMessage))
        return false;
    resultCode = JsonRead::wholeInt(object.value(UploadKeys::ResultCode));
    resultMessage = object.value(UploadKeys::ResultMessage).toString();
    return true;
}

bool UploadApiBase::successfulReply(const QByteArray &body, QJsonObject &object)
{
    int code = 0;
    QString message;
    return parseReply(body, object) && decomposeResult(object, code, message)
        && code == UploadKeys::kResultOk;
}

void UploadApiBase::refuseReply(const QString &why) const
{
    // The meta-object names the actual subclass, so the log shows which request was refused.
    KLOG(Logger::Warning, QStringLiteral("%1: file-server reply refused: %2")
                              .arg(QLatin1String(metaObject()->className()), why));
}
