#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

// What every fuzz target shares: the input as Qt values, and the record drill that reads an
// object as a record's wire and stored forms, then reads back what the record wrote, so that
// the readers meet both outside text and their own output. A broken promise aborts, which
// libFuzzer reports like a crash.
namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

inline QJsonObject object(const uint8_t *data, size_t size)
{
    return QJsonDocument::fromJson(bytes(data, size)).object();
}

inline void require(bool promise)
{
    if (!promise)
        std::abort();
}

template <typename Record, typename = void>
struct WritesWire : std::false_type {};
template <typename Record>
struct WritesWire<Record, std::void_t<decltype(std::declval<const Record &>().toJson())>>
    : std::true_type {};

template <typename Record, typename = void>
struct HasStoredForm : std::false_type {};
template <typename Record>
struct HasStoredForm<Record, std::void_t<decltype(std::declval<Record &>().fromDBJson(QJsonObject()))>>
    : std::true_type {};

// Reads the object with the record's wire reader (and stored reader, when it has one), and
// whatever was read is written and read again.
template <typename Record>
void drill(const QJsonObject &json)
{
    Record wire;
    wire.fromJson(json);
    if constexpr (WritesWire<Record>::value) {
        Record again;
        again.fromJson(wire.toJson());
    }
    if constexpr (HasStoredForm<Record>::value) {
        Record stored;
        if (stored.fromDBJson(json)) {
            Record again;
            again.fromDBJson(stored.toDBJson());
        }
    }
}

template <typename... Records>
void drillAll(const QJsonObject &json)
{
    (drill<Records>(json), ...);
}

} // namespace Fuzz
