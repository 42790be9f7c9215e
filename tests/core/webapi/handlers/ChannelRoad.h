#pragma once

#include "webapi/handlers/ChannelApiHandler.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// A channel handler on a recorded procedure road: every request it starts and every
// signal it gives is written down as one short line, and a script of steps drives it
// ("join c1; ok JoinChannel; ok ChannelDataAndAdd c1"). The notation of the steps and lines is in the .cpp.
class ChannelRoad : public QObject
{

public:
    ChannelRoad();

    // Plays the steps, separated by ";"; false (with a test failure) for an unknown one.
    bool play(const QString &script);

    // A channel post as the server sends it in a history page.
    static QJsonObject postJson(const QString &channelId, const QString &id, qint64 time);
    // A reply of `procedure` in the short notation of the script's "ok" step.
    static QJsonObject reply(ApiProcedure::Type procedure, const QString &arg);
    // The request line of a start: "start ChannelArchive c1 @m1".
    static QString startLine(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &inputs);
    // The answer line of a command response: "answer idCheck c1 free".
    static QString answerLine(Command command, const QVariant &var);

    ChannelApiHandler handler;
    QStringList road;
    // The inputs of every request, in order.
    QList<QHash<QString, QJsonValue>> inputs;
    QList<ApiProcedure::Type> procedures;

private:
    bool step(const QString &verb, const QStringList &args);
    void connectSignals();
};
