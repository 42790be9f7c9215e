/*
 * Each function turns one fault of a web-API exchange into one warning in the log. Nothing is
 * returned or remembered, so the caller still has to end or refuse the request itself.
 */
#include "webapi/ApiTrace.h"

#include "platform/Logger.h"

void ApiTrace::refused(ApiProcedure::Type procedure, const QString &why)
{
    // The two-argument arg fills both places in one pass, so a "%1" inside why is left as it is.
    KLOG(Logger::Warning,
         QStringLiteral("%1 refused: %2").arg(ApiProcedure::displayName(procedure), why));
}

void ApiTrace::missingKey(ApiProcedure::Type procedure, const QString &key)
{
    KLOG(Logger::Warning,
         QStringLiteral("%1 reply lacks \"%2\"").arg(ApiProcedure::displayName(procedure), key));
}

void ApiTrace::wrongType(ApiProcedure::Type procedure, const QString &key)
{
    KLOG(Logger::Warning, QStringLiteral("%1 reply holds \"%2\" of the wrong type")
                              .arg(ApiProcedure::displayName(procedure), key));
}

void ApiTrace::rejectedRecord(ApiProcedure::Type procedure, const char *record)
{
    KLOG(Logger::Warning, QStringLiteral("%1 reply holds no readable %2")
                              .arg(ApiProcedure::displayName(procedure), QLatin1String(record)));
}
