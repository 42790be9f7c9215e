/*
 * Converts message major types, states, conditions and file types between their integer values and
 * their text forms. Writers look a value up with wordOf and readers look a text up with valueOf,
 * both over the same table, so a new row serves both directions. States have two forms, words and
 * digits, and their word reader also tries a table of aliases first. The tables are constant
 * statics inside functions, so each is built when first asked for.
 */
#include "model/message/MessageEnums.h"

#include "model/WordTable.h"

namespace {

// The row count is part of the return type, so adding or removing a row without changing the
// number fails to compile.
const WordEntry (&majorTypeWords())[7]
{
    static const WordEntry table[] = {
        {MessageMajorType::SimpleChat, QStringLiteral("SIMPLE_CHAT")},
        {MessageMajorType::GroupChat, QStringLiteral("GROUP_CHAT")},
        {MessageMajorType::ChannelChat, QStringLiteral("CHANNEL_CHAT")},
        {MessageMajorType::ChannelChatReply, QStringLiteral("CHANNEL_CHAT_REPLY")},
        {MessageMajorType::ChannelDirect, QStringLiteral("CHANNEL_DIRECT")},
        {MessageMajorType::ControlMessage, QStringLiteral("CONTROL_MESSAGE")},
        {MessageMajorType::Bot, QStringLiteral("BOT")},
    };
    return table;
}

const WordEntry (&stateWords())[4]
{
    static const WordEntry table[] = {
        {MessageState::NotSent, QStringLiteral("notSent")},
        {MessageState::Sent, QStringLiteral("sent")},
        {MessageState::Seen, QStringLiteral("seen")},
        {MessageState::Failedsend, QStringLiteral("failedsend")},
    };
    return table;
}

// Read-only aliases of the state words; "delivered" was never a state of its own.
const WordEntry (&stateReadAliases())[1]
{
    static const WordEntry table[] = {
        {MessageState::Sent, QStringLiteral("delivered")},
    };
    return table;
}

// The digit form: the first row of each value is the one written.
const WordEntry (&stateDigits())[5]
{
    // Sent has two rows: it is written as "1", while both "1" and "2" read back as Sent.
    static const WordEntry table[] = {
        {MessageState::Sent, QStringLiteral("1")},
        {MessageState::Seen, QStringLiteral("3")},
        {MessageState::Failedsend, QStringLiteral("4")},
        {MessageState::Sent, QStringLiteral("2")},
        {MessageState::None, QStringLiteral("0")},
    };
    return table;
}

const WordEntry (&conditionWords())[5]
{
    static const WordEntry table[] = {
        {MessageCondition::Publish, QStringLiteral("PUBLISH")},
        {MessageCondition::Draft, QStringLiteral("DRAFT")},
        {MessageCondition::Deleted, QStringLiteral("DELETED")},
        {MessageCondition::Edited, QStringLiteral("EDITED")},
        {MessageCondition::Normal, QStringLiteral("NORMAL")},
    };
    return table;
}

const WordEntry (&fileTypeWords())[5]
{
    static const WordEntry table[] = {
        {MessageFileType::Image, QStringLiteral("FILE_TYPE_IMAGE")},
        {MessageFileType::Video, QStringLiteral("FILE_TYPE_VIDEO")},
        {MessageFileType::Gif, QStringLiteral("FILE_TYPE_GIF")},
        {MessageFileType::PushToTalk, QStringLiteral("FILE_TYPE_PUSH_TO_TALK")},
        {MessageFileType::Other, QStringLiteral("FILE_TYPE_OTHER")},
    };
    return table;
}

} // namespace

QString messageMajorTypeName(int type)
{
    return wordOf(majorTypeWords(), type);
}

int messageMajorTypeFromName(const QString &name)
{
    return valueOf(majorTypeWords(), name);
}

QString messageStateName(int state)
{
    return wordOf(stateWords(), state);
}

int messageStateFromName(const QString &name)
{
    // None stands for "not found" here. "delivered" stops at the alias and gives Sent, while
    // "seen" misses it and is looked up among the state words.
    const int alias = valueOf(stateReadAliases(), name);
    return alias != MessageState::None ? alias : valueOf(stateWords(), name);
}

QString messageStateDigit(int state)
{
    // States without a digit row, such as NotSent, are written as "0". The reverse is not exact:
    // "0" reads back as None.
    static const QString notSentDigit = QStringLiteral("0");
    return wordOf(stateDigits(), state, notSentDigit);
}

int messageStateFromDigit(const QString &digit)
{
    return valueOf(stateDigits(), digit);
}

QString messageConditionName(int condition)
{
    // The fallback word is fetched by using the value of Normal as an index, so the NORMAL row
    // must stay at that position in the table.
    return wordOf(conditionWords(), condition, conditionWords()[MessageCondition::Normal].word);
}

int messageConditionFromName(const QString &name)
{
    // An unknown or empty name counts as Normal.
    return valueOf(conditionWords(), name, MessageCondition::Normal);
}

QString messageFileTypeName(int type)
{
    return wordOf(fileTypeWords(), type);
}

int messageFileTypeFromName(const QString &name)
{
    return valueOf(fileTypeWords(), name);
}
