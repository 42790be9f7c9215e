/*
 * Gives the manager protocol its defaults, of which only startLoading emits, and links the start
 * signals of starters and other managers to this manager's own. A manager waiting for
 * loadingFinished in a chain can thus follow one that has nothing to load.
 */
#include "managers/AbstractManager.h"

#include "webapi/handlers/ApiStarterBase.h"

AbstractManager::AbstractManager(QObject *parent)
    : CommandReceiver(parent)
{
}

void AbstractManager::forwardStart(ApiStarterBase *starter)
{
    if (starter)
        connect(starter, &ApiStarterBase::start, this, &AbstractManager::start);
}

void AbstractManager::forwardStart(AbstractManager *manager)
{
    // Linked to itself, a manager's start would set itself off without end.
    if (manager && manager != this)
        connect(manager, &AbstractManager::start, this, &AbstractManager::start);
}

void AbstractManager::startLoading()
{
    emit loadingFinished();
}

void AbstractManager::knockStart()
{
}

void AbstractManager::removeAllDbs()
{
}

void AbstractManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    Q_UNUSED(procedure);
    Q_UNUSED(managerInput);
}

void AbstractManager::result(ApiProcedure::Type pro, int resultCode)
{
    Q_UNUSED(pro);
    Q_UNUSED(resultCode);
}
