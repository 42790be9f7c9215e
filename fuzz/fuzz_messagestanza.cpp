// A message stanza as text, read into a message record the way stored and received
// stanzas are, with both ways of looking up the body keys.
#include "FuzzSupport.h"

#include "model/message/MessageStanzaReader.h"
#include "model/message/StanzaTextReader.h"
#include "runtime/Globals.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool domains = [] {
        Globals::setChatDomain(QStringLiteral("chat.example"));
        Globals::setGroupDomain(QStringLiteral("group.chat.example"));
        return true;
    }();
    Q_UNUSED(domains);
    const QString text = Fuzz::text(data, size);
    QDomDocument document;
    if (!StanzaTextReader::read(text, &document))
        return 0;
    for (const bool qualifiedLang : {true, false}) {
        Message message;
        if (MessageStanzaReader::read(document.documentElement(), qualifiedLang, &message))
            Fuzz::drill<Message>(message.toDBJson());
    }
    Fuzz::drill<Message>(MessageStanzaReader::fromText(text).toDBJson());
    return 0;
}
