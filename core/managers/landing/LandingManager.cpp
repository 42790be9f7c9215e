/*
 * Fetches landing and category pages on command or from a looked-up link and hands the parsed
 * results on through commandResponse. Requests go out through m_api, and their replies come back
 * through processReply into m_landing or m_category. A landing page that parses also starts the
 * timer, which keeps asking for that page again.
 */
#include "managers/landing/LandingManager.h"

#include "model/entity/LookupResult.h"
#include "model/landing/LandingMetaTypes.h"
#include "platform/Logger.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/LandingApiHandler.h"

LandingManager::LandingManager(QObject *parent)
    : AbstractManager(parent)
    , m_api(new LandingApiHandler(this))
{
    registerLandingMetaTypes();
    forwardStart(m_api);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LandingManager::timerTimeOut);
}

void LandingManager::onInitialize()
{
}

void LandingManager::processCommand(Command command, QVariant inputs)
{
    const QString id = inputs.toString();
    switch (command) {
    case CMD_GetLanding:
        requestLanding(id);
        break;
    case CMD_GetCategoryItems:
        m_api->getCategoryItems(id);
        break;
    default:
        break;
    }
}

// Compares as text: with page 7 held, "7" is answered as unchanged, while "07" or an empty id goes
// to the server.
void LandingManager::requestLanding(const QString &id)
{
    // The page the server last gave under exactly this id text is still shown.
    if (m_landing.getLandingPageId() != -1 && QString::number(m_landing.getLandingPageId()) == id) {
        emit commandResponse(CMD_LandingUnchanged, QVariant());
        return;
    }
    m_api->getLanding(id);
}

void LandingManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    switch (procedure) {
    case ApiProcedure::GetLanding:
        readLanding(managerInput);
        break;
    case ApiProcedure::GetCategoryItems:
        readCategory(managerInput);
        break;
    default:
        m_api->processReply(procedure, managerInput);
        break;
    }
}

void LandingManager::readLanding(const QJsonObject &reply)
{
    m_landing.clear();
    if (!m_landing.fromJson(reply)) {
        KLOG(Logger::Warning, QStringLiteral("landing page %1 has no row to show")
                                      .arg(m_landing.getLandingPageId()));
        return;
    }
    emit commandResponse(CMD_GetLanding, QVariant::fromValue(m_landing));
    // Starting a running timer begins its period anew, so the next refresh is counted from the
    // latest good page. The timer repeats, so a refresh that brings no reply is followed by
    // another.
    m_refreshTimer.start(m_refreshIntervalMs);
}

void LandingManager::readCategory(const QJsonObject &reply)
{
    m_category.clear();
    if (!m_category.fromJson(reply)) {
        KLOG(Logger::Warning, QStringLiteral("category page without id refused"));
        return;
    }
    emit commandResponse(CMD_GetCategoryItems, QVariant::fromValue(m_category));
}

void LandingManager::result(ApiProcedure::Type, int)
{
}

void LandingManager::timerTimeOut()
{
    // Calls the handler directly, because requestLanding would find the held id equal and answer
    // "unchanged" without fetching.
    if (!m_landing.isEmpty())
        m_api->getLanding(QString::number(m_landing.getLandingPageId()));
}

void LandingManager::processLandingLookup(const LookupResult &result)
{
    const bool landing = result.type() == LookupResult::LandingBrowse;
    // Other lookup types must leave before the market is shown.
    if (!landing && result.type() != LookupResult::LandingCategoryBrowse)
        return;
    emit commandResponse(CMD_ShowMarket, QVariant());
    // The id travels as text; a number gives the empty id, which the server answers itself.
    const QString id = result.metaData().value(ApiKeys::ID).toString();
    if (landing)
        m_api->getLanding(id);
    else
        m_api->getCategoryItems(id);
}
