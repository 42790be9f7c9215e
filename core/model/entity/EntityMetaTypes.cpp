/*
 * Registers the entity records and their lookup tables with Qt's meta-type system, so that they
 * can be stored and copied as arguments of queued calls. Each record's header is included because
 * registration needs the complete type. The aliases shorten the table types in this code only; the
 * registered names spell the tables out.
 */
#include "model/entity/EntityMetaTypes.h"

#include "model/entity/BotData.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelIdAvailability.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersReply.h"
#include "model/entity/ChannelMembersRequest.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/CustomKeyClick.h"
#include "model/entity/CustomKeyboard.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/LookupResult.h"
#include "model/entity/LastSeen.h"
#include "model/entity/Members.h"
#include "model/entity/UserLookup.h"

#include <QHash>
#include <QMetaType>

using ContactTable = QHash<QString, Contact>;
using GroupInfoTable = QHash<QString, GroupInfo>;
using GroupMemberTable = QHash<QString, GroupMember>;
using ChannelInfoTable = QHash<QString, ChannelInfo>;

// The order of the entries does not matter, and a repeated call changes nothing, because Qt
// returns the existing id for a type already known under that name.
void registerEntityMetaTypes()
{
    qRegisterMetaType<Profile>("Profile");
    qRegisterMetaType<Contact>("Contact");
    // The name has no space after the comma, as in Qt's normalised signatures, so that a lookup by
    // the text of a signal's signature finds it.
    qRegisterMetaType<ContactTable>("QHash<QString,Contact>");
    qRegisterMetaType<UserLookup>("UserLookup");
    qRegisterMetaType<LastSeen>("LastSeen");
    qRegisterMetaType<ConnectionState>("ConnectionState");
    qRegisterMetaType<Members>("Members");

    qRegisterMetaType<GroupInfo>("GroupInfo");
    qRegisterMetaType<GroupMember>("GroupMember");
    qRegisterMetaType<GroupInfoMembers>("GroupInfoMembers");
    qRegisterMetaType<GroupLookup>("GroupLookup");
    qRegisterMetaType<LookupResult>("LookupResult");
    // Registering a record does not cover a hash of it, so each table passed as a whole needs its
    // own entry.
    qRegisterMetaType<GroupInfoTable>("QHash<QString,GroupInfo>");
    qRegisterMetaType<GroupMemberTable>("QHash<QString,GroupMember>");

    qRegisterMetaType<ChannelInfo>("ChannelInfo");
    qRegisterMetaType<ChannelInfoTable>("QHash<QString,ChannelInfo>");
    qRegisterMetaType<ChannelCreateRequest>("ChannelCreateRequest");
    qRegisterMetaType<ChannelLookup>("ChannelLookup");
    qRegisterMetaType<ChannelMemberProfile>("ChannelMemberProfile");
    qRegisterMetaType<ChannelMemberRole>("ChannelMemberRole");
    qRegisterMetaType<ChannelMemberAdd>("ChannelMemberAdd");
    qRegisterMetaType<ChannelIdAvailability>("ChannelIdAvailability");
    qRegisterMetaType<ChannelMembersRequest>("ChannelMembersRequest");
    qRegisterMetaType<ChannelMembersReply>("ChannelMembersReply");

    qRegisterMetaType<BotData>("BotData");
    // Registration is per exact type: CustomKeyClick derives from CustomKey and still needs its
    // own entry below.
    qRegisterMetaType<CustomKey>("CustomKey");
    qRegisterMetaType<CustomKeyboard>("CustomKeyboard");
    qRegisterMetaType<CustomKeyClick>("CustomKeyClick");
}
