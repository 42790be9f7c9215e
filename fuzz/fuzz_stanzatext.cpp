// Stanza text from the server or a local store, as the stanza reader takes it.
#include "FuzzSupport.h"

#include "model/message/StanzaTextReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QDomDocument document;
    const bool read = StanzaTextReader::read(Fuzz::text(data, size), &document);
    Fuzz::require(read || document.isNull());
    return 0;
}
