/*
 * Converts between role values and words for channels and groups from one shared list. The channel
 * and group functions differ only in the flag they pass down, which decides whether entries
 * outside the group table are left out. Each call builds a fresh hash, so there is no shared state
 * to guard.
 */
#include "model/entity/MemberRole.h"

namespace {

struct RoleWord {
    MemberRole::Type role;
    const char *word;
    // False keeps the entry out of the group table only; the channel table takes every entry.
    bool inGroupTable;
};

const RoleWord kRoleWords[] = {
    {MemberRole::None, "NONE", true},
    {MemberRole::Owner, "OWNER", true},
    {MemberRole::Admin, "ADMIN", true},
    {MemberRole::Member, "MEMBER", true},
    {MemberRole::Visitor, "VISITOR", false},
};

const QString kNoneWord = QStringLiteral("NONE");

QHash<int, QString> roleTable(bool groupTable)
{
    QHash<int, QString> table;
    for (const RoleWord &entry : kRoleWords) {
        if (!groupTable || entry.inGroupTable)
            table.insert(entry.role, QString::fromLatin1(entry.word));
    }
    return table;
}

QString roleToString(int role, bool groupTable)
{
    return roleTable(groupTable).value(role, kNoneWord);
}

MemberRole::Type roleFromString(const QString &word, bool groupTable)
{
    const QHash<int, QString> table = roleTable(groupTable);
    // The hash is keyed by role, so a word is found by scanning the values; no two words are
    // equal, so the hash's unspecified order cannot change the result.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == word)
            return static_cast<MemberRole::Type>(it.key());
    }
    return MemberRole::None;
}

} // namespace

QHash<int, QString> memberRoleTable()
{
    return roleTable(false);
}

QString memberRoleToString(int role)
{
    return roleToString(role, false);
}

MemberRole::Type memberRoleFromString(const QString &word)
{
    return roleFromString(word, false);
}

QHash<int, QString> groupRoleTable()
{
    return roleTable(true);
}

QString groupRoleToString(int role)
{
    return roleToString(role, true);
}

MemberRole::Type groupRoleFromString(const QString &word)
{
    return roleFromString(word, true);
}
