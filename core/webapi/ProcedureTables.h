#pragma once

#include "webapi/ApiProcedure.h"

#include <QStringList>

// The per-procedure key lists that make the web-API machinery generic: what the caller
// supplies, what comes from the settings store, what the request body holds, what is
// kept after building it, what a successful reply must carry and which reply values
// are saved. Built once, on first use from any thread, and read-only afterwards.
class ProcedureTables
{
public:
    enum Method { Post = 0, Get = 1 };

    // Keys the caller must put into the input map.
    static QStringList userInputFields(ApiProcedure::Type procedure);
    // Keys whose settings texts are copied into the inputs; each must be in the store.
    static QStringList settingFields(ApiProcedure::Type procedure);
    // The keys of the request body, in check order; also selects the generated fields.
    static QStringList outputToSendFields(ApiProcedure::Type procedure);
    // Keys whose completed input values are written to the settings store.
    static QStringList shouldBeKeptSettings(ApiProcedure::Type procedure);
    // Keys a reply with result code 200 must contain.
    static QStringList requiredReplyKeys(ApiProcedure::Type procedure);
    // Reply keys whose values, as text, are saved to the settings store.
    static QStringList outputSettingKeys(ApiProcedure::Type procedure);
    // Get: fetched without a body; Post (also for values without an entry): a
    // generated body is posted.
    static Method requestMethod(ApiProcedure::Type procedure);
    static bool isSingleFlight(ApiProcedure::Type procedure);
};
