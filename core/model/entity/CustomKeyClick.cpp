/*
 * Extends the key's clearing and its emptiness test to the conversation id.
 */
#include "model/entity/CustomKeyClick.h"

void CustomKeyClick::clear()
{
    CustomKey::clear();
    m_conversationId.clear();
}

bool CustomKeyClick::isEmpty() const
{
    return m_conversationId.isEmpty() || CustomKey::isEmpty();
}
