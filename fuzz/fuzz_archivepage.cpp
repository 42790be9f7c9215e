// A one-to-one or group archive page of the web API, answering a call for the chat the
// page names (so that its entries are read, not just the page refused). What a page
// shows is stored, so its stored form must read back.
#include "FuzzSupport.h"

#include "webapi/ApiKeys.h"
#include "webapi/handlers/ArchiveCallResult.h"

namespace {

void requireStorable(const QList<Message> &messages)
{
    for (const Message &message : messages) {
        Message stored;
        Fuzz::require(stored.fromDBJson(message.toDBJson()));
        Fuzz::drill<Message>(message.toDBJson());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject page = Fuzz::object(data, size);
    ArchiveCallResult chat;
    if (chat.extractMessages(ArchiveCall(page.value(ApiKeys::UserId).toString(), QString(), 30), page))
        requireStorable(chat.messages() + chat.deletedMessages());
    ArchiveCallResult group;
    if (group.extractGroupMessages(ArchiveCall(page.value(ApiKeys::GroupId).toString(), QString(), 30),
                                   page))
        requireStorable(group.messages() + group.deletedMessages());
    return 0;
}
