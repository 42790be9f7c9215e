#pragma once

#include "webapi/ProcedureInput.h"

#include <QJsonObject>
#include <QMetaType>

// A web-API request together with the reply object that came back for it.
class ProcedureOutput : public ProcedureInput
{
public:
    ProcedureOutput() = default;
    // The request's fields, with no reply yet.
    explicit ProcedureOutput(const ProcedureInput &input);
    ProcedureOutput(const ProcedureOutput &) = default;
    ProcedureOutput &operator=(const ProcedureOutput &) = default;
    ~ProcedureOutput() override = default;

    void clear() override;
    // Empty when the request part is empty or the reply has no keys.
    bool isEmpty() const override;

    // The reply body as a JSON object; empty when the body was not a JSON object.
    QJsonObject reply() const { return m_reply; }
    void setReply(const QJsonObject &reply) { m_reply = reply; }

private:
    QJsonObject m_reply;
};

Q_DECLARE_METATYPE(ProcedureOutput)
