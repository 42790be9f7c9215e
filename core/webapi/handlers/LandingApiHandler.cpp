#include "webapi/handlers/LandingApiHandler.h"

#include "platform/Logger.h"
#include "webapi/ApiKeys.h"

namespace {

// An id of dots alone would be a step in the path once it is sent: the address keeps
// dots unencoded, so "landing/getlanding/../" would name another resource.
bool isDotSegment(const QString &id)
{
    return id == QLatin1String(".") || id == QLatin1String("..");
}

} // namespace

LandingApiHandler::LandingApiHandler(QObject *parent)
    : ApiStarterBase(parent)
{
}

void LandingApiHandler::getLanding(const QString &id)
{
    request(ApiProcedure::GetLanding, ApiKeys::LandingIdInput, id);
}

void LandingApiHandler::getCategoryItems(const QString &id)
{
    request(ApiProcedure::GetCategoryItems, ApiKeys::CategoryIdInput, id);
}

void LandingApiHandler::request(ApiProcedure::Type procedure, const QString &inputKey, const QString &id)
{
    if (isDotSegment(id)) {
        KLOG(Logger::Warning, QStringLiteral("%1 refused for the id \"%2\"")
                                      .arg(ApiProcedure::displayName(procedure), id));
        return;
    }
    emit start(procedure, {{inputKey, id}});
}

void LandingApiHandler::processReply(ApiProcedure::Type, QJsonObject)
{
}

void LandingApiHandler::result(ApiProcedure::Type, int)
{
}
