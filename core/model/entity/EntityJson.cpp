#include "model/entity/EntityJson.h"

#include "model/JsonRead.h"

#include <cmath>

namespace EntityJson {

qint64 int64FromTextOrTruncatedNumber(const QJsonValue &value)
{
    if (value.isString())
        return JsonRead::decimalInt64(value.toString());
    // Beyond 2^53 a double no longer holds whole numbers exactly; such input is nonsense.
    const double limit = 9007199254740992.0;
    const double number = value.toDouble();
    if (!value.isDouble() || !(std::fabs(number) < limit))
        return 0;
    return static_cast<qint64>(std::trunc(number));
}

} // namespace EntityJson
