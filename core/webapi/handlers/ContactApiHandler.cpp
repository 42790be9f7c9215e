/*
 * Hands profile requests to the one child that fetches them and passes the received contact up, so
 * the owner need not connect to the child itself.
 */
#include "webapi/handlers/ContactApiHandler.h"

#include "webapi/handlers/OpenProfileApiHandler.h"

ContactApiHandler::ContactApiHandler(QObject *parent)
    : ApiStarterBase(parent)
    , m_openProfileApiHandler(new OpenProfileApiHandler)
{
    addChildApiStarter(m_openProfileApiHandler);
    connect(m_openProfileApiHandler, &OpenProfileApiHandler::openProfileContactReceived, this,
            &ContactApiHandler::openProfileContactReceived);
}

void ContactApiHandler::startUserOpenProfile(const QString &userId)
{
    m_openProfileApiHandler->startApiRequest(userId);
}
