// A stored value's wrapper as the database hands it over: what reads as text is written
// again and must read back the same.
#include "FuzzSupport.h"

#include "runtime/LevelDbStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const QByteArray text = LevelDbStore::decodeValue(Fuzz::bytes(data, size), &ok);
    // Text that is no UTF-8, or holds a zero byte, does not survive the JSON wrapper as it is.
    if (!ok || QString::fromUtf8(text).toUtf8() != text || text.contains('\0'))
        return 0;
    for (const auto type : {LevelDbStore::Primitive, LevelDbStore::ByteArray}) {
        bool again = false;
        Fuzz::require(LevelDbStore::decodeValue(LevelDbStore::encodeValue(text, type), &again) == text);
        Fuzz::require(again);
    }
    return 0;
}
