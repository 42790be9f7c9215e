// A bot keyboard as a message carries it: Base64 text of a JSON array of rows, or the
// array itself.
#include "FuzzSupport.h"

#include "model/entity/CustomKeyboard.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    CustomKeyboard fromText;
    fromText.fromBase64(input);
    CustomKeyboard fromArray;
    if (fromArray.fromJsonArray(QJsonDocument::fromJson(input).array())) {
        CustomKeyboard again;
        Fuzz::require(again.fromJsonArray(fromArray.toJsonArray()));
    }
    return 0;
}
