#include "managers/StoredManager.h"

StoredManager::StoredManager(const QString &databaseName, QObject *parent)
    : AbstractManager(parent)
    , m_databaseName(databaseName)
{
}

void StoredManager::startLoading()
{
    openDatabase();
    emit loadingFinished();
}

void StoredManager::openDatabase()
{
    m_database.setDBName(m_databaseName, true);
}

void StoredManager::knockStart()
{
    removeAllDbs();
    emit knockFinished();
}

void StoredManager::removeAllDbs()
{
    // By name, so that a database this run never opened is removed as well.
    m_database.remove(m_databaseName);
}
