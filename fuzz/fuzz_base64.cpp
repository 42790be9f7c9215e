// The stored formats' Base64: it promises byte for byte what Qt's own coder gives.
#include "FuzzSupport.h"

#include "runtime/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    Fuzz::require(Base64::decode(input) == QByteArray::fromBase64(input));
    Fuzz::require(Base64::encode(input) == input.toBase64());
    Fuzz::require(Base64::decode(Base64::encode(input)) == input);
    return 0;
}
