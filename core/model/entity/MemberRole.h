#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// A user's role in a channel or a group. Channels and groups spell the roles with two
// word tables: the channel table knows all five, the group table has no VISITOR.
namespace MemberRole {
enum Type {
    None = 0,
    Owner = 1,
    Admin = 2,
    Member = 3,
    Visitor = 4,
};
} // namespace MemberRole

// The channel role table; built anew on every call.
QHash<int, QString> memberRoleTable();
// The channel word of a role; "NONE" for a value outside the table.
QString memberRoleToString(int role);
// The role whose channel word equals the text exactly; None for any other text.
MemberRole::Type memberRoleFromString(const QString &word);

// The group role table (no VISITOR); built anew on every call.
QHash<int, QString> groupRoleTable();
// The group word of a role; "NONE" for VISITOR and every value outside the table.
QString groupRoleToString(int role);
// The role whose group word equals the text exactly; None for any other text ("VISITOR").
MemberRole::Type groupRoleFromString(const QString &word);

Q_DECLARE_METATYPE(MemberRole::Type)
