#pragma once

#include "model/conversation/ConversationFilterResult.h"

#include <QMetaType>
#include <QString>

// A page of rows with the conversation the interface selects once it shows them.
class SelectiveConversationFilterResult : public ConversationFilterResult
{
public:
    SelectiveConversationFilterResult() = default;
    explicit SelectiveConversationFilterResult(const ConversationFilter &filter)
        : ConversationFilterResult(filter) {}

    void clear() override;
    // Empty when the page is empty or no conversation is named.
    bool isEmpty() const override;

    QString selectId() const { return m_selectId; }
    void setSelectId(const QString &id) { m_selectId = id; }

private:
    QString m_selectId;
};

Q_DECLARE_METATYPE(SelectiveConversationFilterResult)
