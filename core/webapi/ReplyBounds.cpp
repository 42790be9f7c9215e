#include "webapi/ReplyBounds.h"

#include "network/NetworkHandlerBase.h"

#include <initializer_list>

namespace ReplyBounds {
namespace {

constexpr qint64 kKiB = 1024;

// One list the service answers whole, in one reply. The cap is the list's most entries at
// its largest entry, beside the reply's own keys: a list of smaller entries (the usual
// case) may hold more of them, as long as the whole stays under it.
struct ListBound {
    std::initializer_list<ApiProcedure::Type> procedures;
    qint64 mostEntries;
    qint64 largestEntryBytes;
    const char *notice;
};

const ListBound kLists[] = {
    // A conversation's entry is about 0.8 KiB with its last message's stanza; 2 KiB holds
    // one whose last message is a text of several hundred characters. 50,000 such entries,
    // or 125,000 ordinary ones.
    {{ApiProcedure::ConversationList, ApiProcedure::ConversationUpdate}, 50000, 2 * kKiB,
     "_RefusedConversationList"},
    // The address book's contacts, and the profiles of every chat's partner at once (as many
    // as the one-to-one chats): names, two avatar addresses, a motto.
    {{ApiProcedure::SyncAll, ApiProcedure::SyncGet, ApiProcedure::SyncChanges, ApiProcedure::MembersInfo,
      ApiProcedure::UpdateMembersInfo, ApiProcedure::Profile, ApiProcedure::ConversationProfile},
     50000, kKiB, "_RefusedContactList"},
    // The user's groups and channels, each with its name, description, avatars and roles.
    {{ApiProcedure::UserList}, 50000, 2 * kKiB, "_RefusedGroupsAndChannels"},
    // One group's members with their profiles.
    {{ApiProcedure::GroupMembersInfo}, 20000, kKiB, "_RefusedGroupMembers"},
};

const ListBound *listOf(ApiProcedure::Type procedure)
{
    for (const ListBound &list : kLists) {
        for (const ApiProcedure::Type each : list.procedures) {
            if (each == procedure)
                return &list;
        }
    }
    return nullptr;
}

} // namespace

qint64 maxReplyBytes(ApiProcedure::Type procedure)
{
    const ListBound *list = listOf(procedure);
    if (!list)
        return NetworkHandlerBase::kDefaultMaxReplyBytes;
    const qint64 bytes = kEnvelopeBytes + list->mostEntries * list->largestEntryBytes;
    return qBound(NetworkHandlerBase::kDefaultMaxReplyBytes, bytes, kCeilingBytes);
}

QString refusalNotice(ApiProcedure::Type procedure)
{
    const ListBound *list = listOf(procedure);
    return list ? QString::fromLatin1(list->notice) : QString();
}

} // namespace ReplyBounds
