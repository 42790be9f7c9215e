#include "testserver/TestHttpTypes.h"

#include <QJsonDocument>

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

ScriptedReply ScriptedReply::json(const QJsonObject &object, int status)
{
    ScriptedReply reply = raw(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return reply;
}

ScriptedReply ScriptedReply::raw(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

ScriptedReply ScriptedReply::silence()
{
    ScriptedReply reply;
    reply.kind = Kind::Silence;
    return reply;
}

ScriptedReply ScriptedReply::delayed(int ms) const
{
    ScriptedReply reply = *this;
    reply.delayMs = ms;
    return reply;
}
