/*
 * Turns a lookup reply into a typed record and back. The word table serves both directions:
 * fromJson stores the index at which it finds a word as the type, and typeName uses the type as
 * the index. The order of the table therefore has to follow the enum values.
 */
#include "model/entity/LookupResult.h"

namespace {

const QString kType = QStringLiteral("Type");
const QString kKey = QStringLiteral("Key");
const QString kMetaData = QStringLiteral("MetaData");

// The words of the types, by value; index 0 (None) has none.
const char *const kTypeNames[] = {"",
                                  "GROUP_JOIN_LINK",
                                  "CHANNEL_DATA",
                                  "CHANNEL_JOIN_LINK",
                                  "USER_DATA",
                                  "STICKER_PACKAGE_DATA",
                                  "BOT_DATA",
                                  "LANDING_BROWSE",
                                  "LANDING_CATEGORY_BROWSE"};
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

int typeOf(const QString &word)
{
    // The index found is the enum value: "USER_DATA" sits at index 4, which is UserData.
    for (int type = 1; type < kTypeCount; ++type) {
        if (word == QLatin1String(kTypeNames[type]))
            return type;
    }
    return LookupResult::None;
}

} // namespace

void LookupResult::clear()
{
    m_type = None;
    m_key.clear();
    m_metaData = QJsonObject();
}

bool LookupResult::isEmpty() const
{
    return m_type == None || m_key.isEmpty() || m_metaData.isEmpty();
}

QString LookupResult::typeName() const
{
    // setType takes any int, so the range test keeps the array read in bounds; 9 gives an empty
    // text.
    return m_type > None && m_type < kTypeCount ? QLatin1String(kTypeNames[m_type]) : QString();
}

QJsonObject LookupResult::toJson() const
{
    return QJsonObject{{kType, typeName()}, {kKey, m_key}, {kMetaData, m_metaData}};
}

bool LookupResult::fromJson(const QJsonObject &json)
{
    m_key = json.value(kKey).toString();
    m_type = typeOf(json.value(kType).toString());
    m_metaData = json.value(kMetaData).toObject();
    // The fields are already overwritten when this returns false, so a failed read does not keep
    // the old record.
    return !isEmpty();
}
