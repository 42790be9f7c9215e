#pragma once

#include <QString>

// Why a conversation shows the last message it shows, or none.
namespace LastMessageCondition {
enum Type {
    MessageDeleted = 0,
    Cleared = 1,
    Deleted = 2,
    Valid = 3,
};
} // namespace LastMessageCondition

// "CLEARED", "DELETED", "VALID"; "MESSAGE_DELETED" for 0 and every unknown value.
QString lastMessageConditionName(int condition);
// "" and "MESSAGE_DELETED" give 0, "CLEARED" 1, "DELETED" 2; any other text, which on
// the wire is the last message itself, gives VALID.
int lastMessageConditionFromName(const QString &name);
