// A user, group, channel or bot record's JSON, read as every entity record.
#include "FuzzSupport.h"

#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/Contact.h"
#include "model/entity/CustomKey.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/GroupMember.h"
#include "model/entity/Profile.h"
#include "model/entity/Session.h"
#include "model/entity/UserLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each type starts from a fresh record, so nothing read as a `Contact` carries over into the
    // `GroupInfo` after it. Input such as `[1]` is valid JSON but no object, so all twelve records
    // then read an empty one.
    Fuzz::drillAll<BotData, ChannelInfo, ChannelLookup, ChannelMemberProfile, Contact, CustomKey,
                   GroupInfo, GroupLookup, GroupMember, Profile, Session, UserLookup>(
            Fuzz::object(data, size));
    return 0;
}
