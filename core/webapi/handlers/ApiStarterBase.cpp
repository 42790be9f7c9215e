/*
 * Links starters into a tree: a child's requests climb by signal-to-signal connection, and
 * outcomes go down by direct calls in order of adoption.
 */
#include "webapi/handlers/ApiStarterBase.h"

ApiStarterBase::ApiStarterBase(QObject *parent)
    : QObject(parent)
{
}

void ApiStarterBase::addChildApiStarter(ApiStarterBase *child)
{
    if (!child || child == this || childApiStarters.contains(child))
        return;
    child->setParent(this);
    connect(child, &ApiStarterBase::start, this, &ApiStarterBase::start);
    childApiStarters.append(child);
}

void ApiStarterBase::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    // Looping over a copy keeps the iteration valid if a child's handler adopts another starter;
    // the newcomer is served from the next reply on.
    const auto children = childApiStarters;
    for (ApiStarterBase *child : children) {
        if (child)
            child->processReply(procedure, replyObject);
    }
}

void ApiStarterBase::result(ApiProcedure::Type procedure, int outcome)
{
    const auto children = childApiStarters;
    for (ApiStarterBase *child : children) {
        if (child)
            child->result(procedure, outcome);
    }
}
