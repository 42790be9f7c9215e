// A conversation record's JSON, as the web API and the local store hand it over.
#include "FuzzSupport.h"

#include "model/conversation/Conversation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::drill<Conversation>(Fuzz::object(data, size));
    return 0;
}
