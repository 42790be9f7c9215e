/*
 * Writes one group or one channel straight into the DataBase stores, without going through the
 * managers. The entries of a seed depend on each other: the list names the id, the record is
 * stored under that id, and a group's members are stored under the "MEMBERS_" prefix and the same
 * id.
 */
#include "support/StoreSeeds.h"

#include "runtime/DataBase.h"
#include "runtime/JsonText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace StoreSeeds {

namespace {

const QString kGroupStore = QStringLiteral("groupsDatabase");
const QString kGroupList = QStringLiteral("PrivateGroups");
const QString kMembersPrefix = QStringLiteral("MEMBERS_");
const QString kChannelStore = QStringLiteral("channelDataBase");
const QString kChannelList = QStringLiteral("channelIds");

} // namespace

QJsonArray groupMembers(const MemberRoles &roles, const MemberNames &names)
{
    QJsonArray members;
    for (const auto &role : roles) {
        QJsonObject profile{{QStringLiteral("MemberID"), role.first}};
        // A member without a name gets no "Nickname" key at all, not an empty one. The user name
        // is in the entry twice, as the profile's "MemberID" and as "Username".
        if (names.contains(role.first))
            profile.insert(QStringLiteral("Nickname"), names.value(role.first));
        members.append(QJsonObject{{QStringLiteral("AddedByMe"), 0},
                                   {QStringLiteral("LastActivity"), 0},
                                   {QStringLiteral("Profile"), profile},
                                   {QStringLiteral("Role"), groupRoleToString(role.second)},
                                   {QStringLiteral("Username"), role.first}});
    }
    return members;
}

QString groupMembersText(const MemberRoles &roles, const MemberNames &names)
{
    return jsonValueToCompactString(groupMembers(roles, names));
}

void seedGroup(const GroupInfo &group, const MemberRoles &roles, const MemberNames &names)
{
    DataBase store;
    store.setDBName(kGroupStore, true);
    // The group list is the bare id, unlike the channel list, which is a JSON array.
    store.putString(kGroupList, group.groupJID());
    store.putString(group.groupJID(), jsonValueToCompactString(group.toDBJson()));
    store.putString(kMembersPrefix + group.groupJID(), groupMembersText(roles, names));
    store.close();
}

void seedChannel(const ChannelInfo &channel)
{
    DataBase store;
    store.setDBName(kChannelStore, true);
    // A channel "c1" is listed as ["c1"], an array even for a single id.
    store.putString(kChannelList, jsonValueToCompactString(QJsonArray{channel.channelID()}));
    store.putString(channel.channelID(), jsonValueToCompactString(channel.toDBJson()));
    store.close();
}

} // namespace StoreSeeds
