#include "model/conversation/ConversationFilter.h"

#include "model/conversation/ConversationType.h"

#include <atomic>

namespace {

constexpr int DefaultBaseCount = 30;

std::atomic<int> &baseCountValue()
{
    static std::atomic<int> value(DefaultBaseCount);
    return value;
}

} // namespace

ConversationFilter::ConversationFilter(int type, int offset, int count, const QString &searchText)
    : m_type(type), m_offset(offset), m_count(count), m_searchText(searchText)
{
}

void ConversationFilter::clear()
{
    m_type = 0;
    m_offset = 0;
    m_count = 0;
    m_searchText.clear();
}

bool ConversationFilter::isEmpty() const
{
    return m_count == 0;
}

int ConversationFilter::baseCount()
{
    return baseCountValue().load();
}

void ConversationFilter::setBaseCount(int count)
{
    baseCountValue().store(count);
}

void ConversationFilter::initial()
{
    clear();
    m_count = baseCount();
}

void ConversationFilter::reset()
{
    m_offset = 0;
    m_count = baseCount();
}

void ConversationFilter::setBaseCountAsCount()
{
    m_count = baseCount();
}

ConversationFilter ConversationFilter::expandedFrom(const ConversationFilter &other)
{
    return ConversationFilter(other.m_type, 0, other.end(), other.m_searchText);
}

bool ConversationFilter::operator==(const ConversationFilter &other) const
{
    return m_type == other.m_type && m_count == other.m_count && m_offset == other.m_offset
        && m_searchText == other.m_searchText;
}

bool ConversationFilter::isEquivalent(const ConversationFilter &other) const
{
    if (m_type != other.m_type || m_searchText != other.m_searchText)
        return false;
    if (m_offset == other.m_offset)
        return m_count == other.m_count;
    return end() == other.end();
}

QString ConversationFilter::toString() const
{
    return QStringLiteral("ConversationFilter(%1,%2,%3,\"%4\")")
        .arg(conversationTypeToString(m_type), QString::number(m_offset), QString::number(m_count),
             m_searchText);
}
