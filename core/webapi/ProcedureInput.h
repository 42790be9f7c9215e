#pragma once

#include "runtime/AbstractData.h"
#include "webapi/ApiProcedure.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

// One web-API request on its way through the machinery: the procedure, the caller's
// inputs and what the request controller keeps while serving it. A value record, copied
// into queues and signals, never shared.
class ProcedureInput : public AbstractData
{
public:
    ProcedureInput() = default;
    ProcedureInput(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &inputs);
    ProcedureInput(const ProcedureInput &) = default;
    ProcedureInput &operator=(const ProcedureInput &) = default;
    virtual ~ProcedureInput() = default;

    void clear() override;
    // Empty when no procedure is set.
    bool isEmpty() const override;

    ApiProcedure::Type procedure() const { return m_procedure; }
    void setProcedure(ApiProcedure::Type procedure) { m_procedure = procedure; }

    QHash<QString, QJsonValue> inputs() const { return m_inputs; }
    void setInputs(const QHash<QString, QJsonValue> &inputs) { m_inputs = inputs; }

    // Set while a timed-out send waits for its retry; a late reply is then ignored.
    bool timedOut() const { return m_timedOut; }
    void setTimedOut(bool timedOut) { m_timedOut = timedOut; }

    // Retries made so far; the first send does not count.
    int tries() const { return m_tries; }
    void setTries(int tries) { m_tries = tries; }
    void incrementTries() { ++m_tries; }
    void resetTries() { m_tries = 0; }

    // The request object of the last POST; empty for a GET and before the first send.
    QJsonObject packet() const { return m_packet; }
    void setPacket(const QJsonObject &packet) { m_packet = packet; }

    // Restarts the server ordered (result code 314) so far; bounded so that a server
    // stuck on 314 cannot make the client resend without end.
    int restarts() const { return m_restarts; }
    void incrementRestarts() { ++m_restarts; }

    // The procedure's display name, for diagnostics.
    QString typeName() const;

private:
    ApiProcedure::Type m_procedure = ApiProcedure::None;
    QHash<QString, QJsonValue> m_inputs;
    bool m_timedOut = false;
    int m_tries = 0;
    QJsonObject m_packet;
    int m_restarts = 0;
};

Q_DECLARE_METATYPE(ProcedureInput)
