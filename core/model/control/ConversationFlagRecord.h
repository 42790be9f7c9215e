#pragma once

#include "model/control/ConversationUpdateRecord.h"

// A conversation-level on/off switch with the time it changed, its state written as one
// of two words (the mute and pin records). The words and key come from the derived
// record's `FlagSpec`; it is never used alone.
class ConversationFlagRecord : public ConversationUpdateRecord
{
public:
    // How a derived record writes its switch: the key, the two words, and whether a
    // time of 0 makes the record empty.
    struct FlagSpec {
        QString key;
        QString onWord;
        QString offWord;
        bool timeRequired;
    };

    void clear() override;
    // Empty when the conversation id is empty or the type is none, and, where the
    // record requires it, when the time is 0.
    bool isEmpty() const override;
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;

protected:
    explicit ConversationFlagRecord(const FlagSpec &spec) : m_spec(&spec) {}
    ConversationFlagRecord(const ConversationFlagRecord &) = default;
    ConversationFlagRecord &operator=(const ConversationFlagRecord &) = default;

    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    // True only for the exact on-word.
    void setFlag(const QJsonObject &json);

private:
    const FlagSpec *m_spec;
    bool m_flag = false;
};
