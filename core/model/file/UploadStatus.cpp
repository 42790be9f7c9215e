#include "model/file/UploadStatus.h"

#include "model/JsonRead.h"
#include "model/file/UploadKeys.h"

#include <cmath>
#include <limits>

namespace {

// A JSON number cut to a whole 64-bit value; non-numbers and values out of range give 0.
qint64 truncatedNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    // 2^63 itself does not fit; the bound is exact in a double.
    if (!std::isfinite(number) || number >= 9223372036854775808.0
        || number < double(std::numeric_limits<qint64>::min()))
        return 0;
    return qint64(number);
}

} // namespace

void UploadStatus::clear()
{
    m_offset = 0;
    m_length = 0;
}

bool UploadStatus::isEmpty() const
{
    return m_length <= 0 || m_offset < 0;
}

QJsonObject UploadStatus::toJson() const
{
    return {
        {UploadKeys::UploadOffset, double(m_offset)},
        {UploadKeys::UploadLength, QString::number(m_length)},
    };
}

bool UploadStatus::fromJson(const QJsonObject &json)
{
    m_offset = offsetOf(json);
    const QJsonValue length = json.value(UploadKeys::UploadLength);
    m_length = length.isString() ? JsonRead::decimalInt64(length.toString())
                                 : truncatedNumber(length);
    return !isEmpty();
}

qint64 UploadStatus::offsetOf(const QJsonObject &json)
{
    return truncatedNumber(json.value(UploadKeys::UploadOffset));
}
