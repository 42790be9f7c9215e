#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// The interface's request for one page of a conversation-list tab, with an optional
// search text. The page size (`baseCount`) is process-wide and safe to read on any thread.
class ConversationFilter : public AbstractData
{
public:
    ConversationFilter() = default;
    ConversationFilter(int type, int offset, int count, const QString &searchText = QString());

    // Type 0, offset 0, count 0, no search.
    void clear() override;
    // Empty when no rows are asked for.
    bool isEmpty() const override;

    // The page size: 30 rows unless the application sets another once at start.
    static int baseCount();
    static void setBaseCount(int count);

    // The tab: 0 for all conversations, else a `ConversationType::Type`.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }
    int end() const { return m_offset + m_count; }

    // The first page of all conversations, without search.
    void initial();
    // The first page again, type and search kept: a new search or tab.
    void reset();
    void setBaseCountAsCount();
    // From the top to the end of `other`'s page, with its type and search.
    static ConversationFilter expandedFrom(const ConversationFilter &other);

    bool operator==(const ConversationFilter &other) const;
    bool operator!=(const ConversationFilter &other) const { return !(*this == other); }
    // Whether an answer to `other` answers this request: same tab and search, and the
    // same page or a page that ends at the same row.
    bool isEquivalent(const ConversationFilter &other) const;
    // For logs: ConversationFilter(TYPE,offset,count,"search").
    QString toString() const;

private:
    int m_type = 0;
    int m_offset = 0;
    int m_count = 0;
    QString m_searchText;
};

Q_DECLARE_METATYPE(ConversationFilter)
