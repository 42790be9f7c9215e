#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// The base of the four file-server request objects (existence check, session start,
// chunked transfer, closing): how every file-server reply is read. Each subclass decides
// what its reply's result code must be. Lives on the thread of the upload that owns it.
class UploadApiBase : public QObject
{
    Q_OBJECT

public:
    explicit UploadApiBase(QObject *parent = nullptr);

    // The body as a JSON object; false for an empty body or one that is no object.
    static bool parseReply(const QByteArray &body, QJsonObject &object);
    // "ResultCode" (0 when not a number) and "ResultMessage"; false unless both are there.
    static bool decomposeResult(const QJsonObject &object, int &resultCode,
                                QString &resultMessage);
    // Both steps and a "ResultCode" of 200: the reply's object of a request that worked.
    static bool successfulReply(const QByteArray &body, QJsonObject &object);

protected:
    // Leaves the warning of a refused reply through the project's log.
    void refuseReply(const QString &why) const;
};
