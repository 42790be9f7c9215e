// A message record's JSON as a peer, the web API or the local store hands it over, and as
// one compact archive item.
#include "FuzzSupport.h"

#include "model/message/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject json = Fuzz::object(data, size);
    Fuzz::drill<Message>(json);
    Message meta;
    if (meta.fromJson(json))
        meta.toMetaJson();
    Message item;
    if (item.readArchiveItem(json, QStringLiteral("partner")))
        Fuzz::drill<Message>(item.toDBJson());
    Message groupItem;
    if (groupItem.readGroupArchiveItem(json, QStringLiteral("group")))
        Fuzz::drill<Message>(groupItem.toDBJson());
    return 0;
}
