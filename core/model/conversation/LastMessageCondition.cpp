#include "model/conversation/LastMessageCondition.h"

#include "model/WordTable.h"

namespace {

const WordEntry (&conditionWords())[4]
{
    static const WordEntry table[] = {
        {LastMessageCondition::MessageDeleted, QStringLiteral("MESSAGE_DELETED")},
        {LastMessageCondition::Cleared, QStringLiteral("CLEARED")},
        {LastMessageCondition::Deleted, QStringLiteral("DELETED")},
        {LastMessageCondition::Valid, QStringLiteral("VALID")},
    };
    return table;
}

} // namespace

QString lastMessageConditionName(int condition)
{
    return wordOf(conditionWords(), condition, wordOf(conditionWords(), LastMessageCondition::MessageDeleted));
}

int lastMessageConditionFromName(const QString &name)
{
    if (name.isEmpty())
        return LastMessageCondition::MessageDeleted;
    return valueOf(conditionWords(), name, LastMessageCondition::Valid);
}
