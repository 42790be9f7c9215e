#pragma once

#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/ConversationFilter.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

// The core's answer to a `ConversationFilter`: the request's own values and the rows of
// that page in display order.
class ConversationFilterResult : public ConversationFilter
{
public:
    ConversationFilterResult() = default;
    explicit ConversationFilterResult(const ConversationFilter &filter) : ConversationFilter(filter) {}

    void clear() override;
    // Empty without rows, or when no rows were asked for.
    bool isEmpty() const override;

    QList<ChatWidgetData> rows() const { return m_rows; }
    void setRows(const QList<ChatWidgetData> &rows) { m_rows = rows; }
    int size() const { return m_rows.size(); }
    ChatWidgetData at(int index) const { return m_rows.at(index); }
    void append(const ChatWidgetData &row) { m_rows.append(row); }
    void insert(int index, const ChatWidgetData &row) { m_rows.insert(index, row); }
    // As many rows as were asked for.
    bool isFull() const { return m_rows.size() == count(); }

    // The first row of that conversation; -1 when there is none.
    int indexOf(const QString &conversationId) const;
    QStringList conversationIds() const;
    bool containsId(const QString &conversationId) const { return indexOf(conversationId) >= 0; }

private:
    QList<ChatWidgetData> m_rows;
};

Q_DECLARE_METATYPE(ConversationFilterResult)
