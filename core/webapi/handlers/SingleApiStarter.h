#pragma once

#include "webapi/handlers/ApiStarterBase.h"

// A starter bound to one procedure: of the replies and results routed to it, it acts only
// on its own procedure's, as `processSuccess` and `processFailure`. Outcomes carry only
// the procedure type, so the process must hold one such starter per type; debug builds
// report a second one.
class SingleApiStarter : public ApiStarterBase
{
    Q_OBJECT

public:
    SingleApiStarter(ApiProcedure::Type procedure, QObject *parent = nullptr);
    ~SingleApiStarter() override;

    ApiProcedure::Type procedure() const { return m_procedure; }

    // Serves only this starter's procedure; child starters are not served.
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    // A failure (any outcome but 200) of this starter's procedure.
    void result(ApiProcedure::Type procedure, int outcome) override;

protected:
    virtual void processSuccess(QJsonObject reply);
    virtual void processFailure(int outcome);

private:
    const ApiProcedure::Type m_procedure;
};
