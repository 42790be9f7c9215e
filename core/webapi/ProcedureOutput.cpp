/*
 * Extends a request record with its reply; clearing resets both parts, the request's through
 * ProcedureInput.
 */
#include "webapi/ProcedureOutput.h"

ProcedureOutput::ProcedureOutput(const ProcedureInput &input)
    : ProcedureInput(input)
{
}

void ProcedureOutput::clear()
{
    ProcedureInput::clear();
    m_reply = QJsonObject();
}

bool ProcedureOutput::isEmpty() const
{
    return ProcedureInput::isEmpty() || m_reply.isEmpty();
}
