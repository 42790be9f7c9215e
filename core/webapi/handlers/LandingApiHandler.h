#pragma once

#include "webapi/handlers/ApiStarterBase.h"

#include <QString>

// Asks the web API for a landing or a category page of the channel market; the id text
// goes into the request path as the interface gave it, one segment, and an id of dots
// alone ("." or "..") is refused. Child of the landing manager, which
// reads the replies itself; core thread.
class LandingApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit LandingApiHandler(QObject *parent = nullptr);

    // "Get Landing" with "Landing_ID" = id.
    void getLanding(const QString &id);
    // "Get Category Items" with "Category_ID" = id.
    void getCategoryItems(const QString &id);

public slots:
    // The manager reads the replies; nothing is left for the handler.
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    void result(ApiProcedure::Type procedure, int outcome) override;

private:
    void request(ApiProcedure::Type procedure, const QString &inputKey, const QString &id);
};
