#include "model/entity/CustomKeyClick.h"

CustomKeyClick::CustomKeyClick(const CustomKeyClick &other)
    : AbstractData(other), CustomKey(other), m_conversationId(other.m_conversationId)
{
}

CustomKeyClick &CustomKeyClick::operator=(const CustomKeyClick &other)
{
    CustomKey::operator=(other);
    m_conversationId = other.m_conversationId;
    return *this;
}

void CustomKeyClick::clear()
{
    CustomKey::clear();
    m_conversationId.clear();
}

bool CustomKeyClick::isEmpty() const
{
    return m_conversationId.isEmpty() || CustomKey::isEmpty();
}
