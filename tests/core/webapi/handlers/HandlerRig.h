#pragma once

#include "support/RequestLog.h"

#include "support/EnumNames.h"
#include "webapi/ApiResultCode.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

// A handler under test as its manager sees it: the requests it sends, the answers it
// gives (written as text by the rig's own connections into `heard`), and outcomes handed
// down the way the managers hand them.
template <typename Handler>
struct HandlerRig
{
    Handler handler;
    RequestLog requests{&handler};
    QStringList heard;

    void hear(const QString &line) { heard << line; }

    // Every outcome reaches `result`; a success then brings its reply, in the order the
    // procedure handler reports them.
    void answer(ApiProcedure::Type procedure, int outcome, const QJsonObject &reply = {})
    {
        handler.result(procedure, outcome);
        if (outcome == ApiResultCode::Success)
            handler.processReply(procedure, reply);
    }

    // Steps separated by ";": "ok GroupData [arg]" (a reply of that procedure, made by
    // `replyFor` from the procedure and the argument), "fail GroupData" (it failed with
    // 500), and
    // anything else handed to `ask`.
    void play(const QString &script, const std::function<void(const QString &)> &ask,
              const std::function<QJsonObject(int, const QString &)> &replyFor)
    {
        for (const QString &raw : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString step = raw.trimmed();
            const int procedure = EnumNames::procedureNamed(step.section(QLatin1Char(' '), 1, 1));
            if (step.startsWith(QLatin1String("ok ")))
                answer(ApiProcedure::Type(procedure), 200,
                       replyFor(procedure, step.section(QLatin1Char(' '), 2, 2)));
            else if (step.startsWith(QLatin1String("fail ")))
                answer(ApiProcedure::Type(procedure), 500);
            else
                ask(step);
        }
    }
};
