// The privacy list of a server's reply, as the block list reads it: whatever it holds, the
// list it makes writes out and reads back to the same blocked users and orders.
#include "FuzzSupport.h"

#include "xmpp/BlockList.h"

#include <QDomDocument>
#include <QXmlStreamWriter>
#include <QXmppElement.h>

namespace {

BlockList readList(const QString &text)
{
    QDomDocument document;
    BlockList list;
    if (document.setContent(text))
        list.fromElement(QXmppElement(document.documentElement()));
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BlockList list = readList(Fuzz::text(data, size));
    QString written;
    QXmlStreamWriter writer(&written);
    list.toElement().toXml(&writer);
    const BlockList again = readList(written);
    Fuzz::require(again.blockedNumbers() == list.blockedNumbers());
    Fuzz::require(again.items().keys() == list.items().keys());
    Fuzz::require(!list.items().contains(list.nextFreeOrder()));
    return 0;
}
