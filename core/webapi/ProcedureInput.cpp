/*
 * Builds, clears and names request records; clearing assigns a default-built one, so the retry and
 * restart counts return to 0 too.
 */
#include "webapi/ProcedureInput.h"

ProcedureInput::ProcedureInput(ApiProcedure::Type procedure,
                               const QHash<QString, QJsonValue> &inputs)
    : m_procedure(procedure)
    , m_inputs(inputs)
{
}

void ProcedureInput::clear()
{
    *this = ProcedureInput();
}

bool ProcedureInput::isEmpty() const
{
    return m_procedure == ApiProcedure::None;
}

QString ProcedureInput::typeName() const
{
    return ApiProcedure::displayName(m_procedure);
}
