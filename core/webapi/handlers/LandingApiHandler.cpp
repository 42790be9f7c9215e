#include "webapi/handlers/LandingApiHandler.h"

#include "webapi/ApiKeys.h"

LandingApiHandler::LandingApiHandler(QObject *parent)
    : ApiStarterBase(parent)
{
}

void LandingApiHandler::getLanding(const QString &id)
{
    emit start(ApiProcedure::GetLanding, {{ApiKeys::LandingIdInput, id}});
}

void LandingApiHandler::getCategoryItems(const QString &id)
{
    emit start(ApiProcedure::GetCategoryItems, {{ApiKeys::CategoryIdInput, id}});
}

void LandingApiHandler::processReply(ApiProcedure::Type, QJsonObject)
{
}

void LandingApiHandler::result(ApiProcedure::Type, int)
{
}
