#include "model/conversation/ConversationType.h"

#include "model/WordTable.h"
#include "model/message/MessageEnums.h"

namespace {

const WordEntry (&conversationTypeWords())[4]
{
    static const WordEntry table[] = {
        {ConversationType::User, QStringLiteral("USER")},
        {ConversationType::Group, QStringLiteral("GROUP")},
        {ConversationType::Channel, QStringLiteral("CHANNEL")},
        {ConversationType::Bot, QStringLiteral("BOT")},
    };
    return table;
}

struct TypePair
{
    int conversationType;
    int majorType;
};

// Both directions read this one table; major types without a row have no conversation type.
constexpr TypePair kMajorTypeOfConversation[] = {
    {ConversationType::User, MessageMajorType::SimpleChat},
    {ConversationType::Group, MessageMajorType::GroupChat},
    {ConversationType::Channel, MessageMajorType::ChannelChat},
    {ConversationType::Bot, MessageMajorType::Bot},
};

} // namespace

QString conversationTypeToString(int type)
{
    return wordOf(conversationTypeWords(), type);
}

int conversationTypeFromString(const QString &word)
{
    return valueOf(conversationTypeWords(), word);
}

int toRequestType(int conversationType)
{
    for (const TypePair &pair : kMajorTypeOfConversation) {
        if (pair.conversationType == conversationType)
            return pair.majorType;
    }
    return MessageMajorType::None;
}

int toConversationType(int majorType)
{
    for (const TypePair &pair : kMajorTypeOfConversation) {
        if (pair.majorType == majorType)
            return pair.conversationType;
    }
    return ConversationType::None;
}
