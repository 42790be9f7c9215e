#pragma once

#include "support/EnumNames.h"
#include "webapi/ApiProcedure.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QStringList>

// Writes down every request a starter (or any object with the same `start` signal) asks
// for, one line each: the procedure's name and its fields in key order, values in JSON,
// so that a string "20" and a number 20 read apart: `GroupArchive Count="20" GroupId="g1"`.
class RequestLog
{
public:
    QStringList lines;

    template <typename Starter>
    explicit RequestLog(Starter *starter)
    {
        QObject::connect(starter, &Starter::start,
                         [this](ApiProcedure::Type procedure, QHash<QString, QJsonValue> in) {
                             lines << text(procedure, in);
                         });
    }

    // The lines written since the last call, which forgets them.
    QStringList take()
    {
        QStringList taken;
        taken.swap(lines);
        return taken;
    }

    static QString text(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &inputs)
    {
        QStringList keys = inputs.keys();
        keys.sort();
        QStringList parts{EnumNames::procedure(procedure)};
        for (const QString &key : keys)
            parts << key + QLatin1Char('=') + json(inputs.value(key));
        return parts.join(QLatin1Char(' '));
    }

    static QString json(const QJsonValue &value)
    {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
};
