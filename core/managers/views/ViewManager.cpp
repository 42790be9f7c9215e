#include "managers/views/ViewManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("viewManagerDB");
}

ViewManager::ViewManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

void ViewManager::getViews(const LVRequest &request, int store)
{
    Q_UNUSED(request);
    Q_UNUSED(store);
}

void ViewManager::addToMainStack(const LVRequest &request, int store)
{
    Q_UNUSED(request);
    Q_UNUSED(store);
}
