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

QString groupMembersText(const MemberRoles &roles)
{
    QJsonArray members;
    for (const auto &role : roles) {
        members.append(QJsonObject{{QStringLiteral("AddedByMe"), 0},
                                   {QStringLiteral("LastActivity"), 0},
                                   {QStringLiteral("Profile"), QJsonObject{{QStringLiteral("MemberID"), role.first}}},
                                   {QStringLiteral("Role"), groupRoleToString(role.second)},
                                   {QStringLiteral("Username"), role.first}});
    }
    return jsonValueToCompactString(members);
}

void seedGroup(const GroupInfo &group, const MemberRoles &roles)
{
    DataBase store;
    store.setDBName(kGroupStore, true);
    store.putString(kGroupList, group.groupJID());
    store.putString(group.groupJID(), jsonValueToCompactString(group.toDBJson()));
    store.putString(kMembersPrefix + group.groupJID(), groupMembersText(roles));
    store.close();
}

void seedChannel(const ChannelInfo &channel)
{
    DataBase store;
    store.setDBName(kChannelStore, true);
    store.putString(kChannelList, jsonValueToCompactString(QJsonArray{channel.channelID()}));
    store.putString(channel.channelID(), jsonValueToCompactString(channel.toDBJson()));
    store.close();
}

} // namespace StoreSeeds
