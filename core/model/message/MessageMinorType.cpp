/*
 * Translates minor types between their numbers and their words in both directions. One word array,
 * indexed by number, is the single source: the hash for reading and the map handed to callers are
 * both filled from it. All three are built on first use, so no start-up order matters.
 */
#include "model/message/MessageMinorType.h"

#include <QHash>

namespace {

// Sizes the array and bounds every loop and range check here, so it must name the highest enum
// value.
constexpr int kLastMinorType = MessageMinorType::ChangeConvPinnedMsg;

// Indexed by value; entry 0 is the empty word of "no minor type".
const QString (&minorTypeWords())[kLastMinorType + 1]
{
    // The order must follow the enum exactly, since position is the value: entry 34 is "CALL"
    // because Call is 34. An extra word fails to compile, but a missing one does not: later words
    // shift down and the last entry stays empty.
    static const QString words[kLastMinorType + 1] = {
        QString(),
        QStringLiteral("TEXT"),
        QStringLiteral("STICKER"),
        QStringLiteral("FILE"),
        QStringLiteral("LOCATION"),
        QStringLiteral("POLL"),
        QStringLiteral("SEEN"),
        QStringLiteral("USER_PROFILE_CHANGE"),
        QStringLiteral("USER_ACTIVATION_CHANGE"),
        QStringLiteral("CHANNEL_STATE_CHANGE"),
        QStringLiteral("CHANNEL_CHANGE_METADATA"),
        QStringLiteral("CHANNEL_MEMBERSHIP_REMOVE"),
        QStringLiteral("CHANNEL_MEMBERSHIP_ADD"),
        QStringLiteral("CHANNEL_MEMBERSHIP_CHANGE_ROLE"),
        QStringLiteral("CHANNEL_MESSAGE_REMOVED"),
        QStringLiteral("CHANNEL_BULK_MESSAGES_REMOVED"),
        QStringLiteral("CHANNEL_REMOVED"),
        QStringLiteral("CHANNEL_RAISE_MESSAGE"),
        QStringLiteral("GROUP_INVITATION"),
        QStringLiteral("GROUP_LEAVE"),
        QStringLiteral("GROUP_REMOVE"),
        QStringLiteral("GROUP_JOIN"),
        QStringLiteral("GROUP_JOIN_BY_LINK"),
        QStringLiteral("GROUP_CHANGE_ROLE"),
        QStringLiteral("GROUP_CHANGE_METADATA"),
        QStringLiteral("GROUP_CREATED"),
        QStringLiteral("UPDATE_CONVERSATION_MUTE_STATUS"),
        QStringLiteral("EDIT_MESSAGE"),
        QStringLiteral("CHANNEL_MESSAGE_EDITED"),
        QStringLiteral("SELF_SEEN"),
        QStringLiteral("MESSAGE_DELETED"),
        QStringLiteral("DRAFT_MESSAGE"),
        QStringLiteral("UPDATE_CONVERSATION_PIN_STATUS"),
        QStringLiteral("CONVERSATION_DELETED"),
        QStringLiteral("CALL"),
        QStringLiteral("CALL_REQUEST"),
        QStringLiteral("MISSED_CALL"),
        QStringLiteral("PRIVACY"),
        QStringLiteral("START"),
        QStringLiteral("STOP"),
        QStringLiteral("INFORMATION"),
        QStringLiteral("CONVERSATION_CLEARED"),
        QStringLiteral("BOT_CHANGE_METADATA"),
        QStringLiteral("RM_FORWARD_TAG"),
        QStringLiteral("CHANGE_CONV_PINNED_MSG"),
    };
    return words;
}

// Every incoming stanza and stored record is read through this, so it is a hash, not a walk.
const QHash<QString, int> &minorTypeByWord()
{
    static const QHash<QString, int> byWord = [] {
        QHash<QString, int> table;
        // Starts at 1 to keep the empty word of entry 0 out of the hash.
        for (int type = 1; type <= kLastMinorType; ++type)
            table.insert(minorTypeWords()[type], type);
        return table;
    }();
    return byWord;
}

} // namespace

QString messageMinorTypeName(int type)
{
    // Guards the array index: 45 or -1 would read outside it. 0 gives the same empty word as entry
    // 0.
    if (type < 1 || type > kLastMinorType)
        return QString();
    return minorTypeWords()[type];
}

int messageMinorTypeFromName(const QString &name)
{
    // The lookup is exact, so "TEXT" gives 1 while "text" gives 0.
    return minorTypeByWord().value(name, MessageMinorType::None);
}

QMap<int, QString> messageMinorTypeTable()
{
    static const QMap<int, QString> table = [] {
        QMap<int, QString> map;
        for (int type = 1; type <= kLastMinorType; ++type)
            map.insert(type, minorTypeWords()[type]);
        // Holds 1 to 44 in ascending order, without 0. Callers get a copy, so changing it leaves
        // this table as it is.
        return map;
    }();
    return table;
}
