#include "model/entity/BotData.h"

#include "model/JsonRead.h"
#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

namespace {

const QString kStartText = QStringLiteral("StartText");
const QString kOfficial = QStringLiteral("Official");
const QString kKeyboardData = QStringLiteral("KEYBOARD_DATA");

const QString kNotOfficial = QStringLiteral("0");
const QStringList kOfficialWords = {QStringLiteral("1"), QStringLiteral("2")};
const QChar kAddressSeparator = QLatin1Char('@');

} // namespace

QString BotData::handle() const
{
    return kAddressSeparator + m_link;
}

bool BotData::isOfficial() const
{
    return kOfficialWords.contains(m_official);
}

void BotData::clear()
{
    m_id.clear();
    m_name.clear();
    m_startText.clear();
    m_avatarThumbnailURL.clear();
    m_avatarURL.clear();
    m_keyboard.clear();
}

QJsonObject BotData::toJson() const
{
    return QJsonObject{
        {kID, m_id},
        {kName, m_name},
        {kStartText, m_startText},
        {kDescription, m_description},
        {kAvatarThumbnailURL, m_avatarThumbnailURL},
        {kAvatarURL, m_avatarURL},
        {kLink, m_link},
        {kOfficial, m_official},
    };
}

bool BotData::fromJson(const QJsonObject &json)
{
    // A bot's chat address reads as its bare id.
    m_id = JsonRead::text(json, kID).section(kAddressSeparator, 0, 0);
    JsonRead::readTexts(json,
                        {
                            {kName, &BotData::m_name},
                            {kStartText, &BotData::m_startText},
                            {kDescription, &BotData::m_description},
                            {kAvatarThumbnailURL, &BotData::m_avatarThumbnailURL},
                            {kAvatarURL, &BotData::m_avatarURL},
                            {kLink, &BotData::m_link},
                        },
                        this);
    m_official = json.contains(kOfficial) ? JsonRead::text(json, kOfficial) : kNotOfficial;
    return !isEmpty();
}

QJsonObject BotData::toDBJson() const
{
    QJsonObject json = toJson();
    json.insert(kKeyboardData, m_keyboard.toJsonArray());
    return json;
}

bool BotData::fromDBJson(const QJsonObject &json)
{
    if (!fromJson(json))
        return false;
    if (json.contains(kKeyboardData))
        m_keyboard.fromJsonArray(json.value(kKeyboardData).toArray(), CustomKeyboard::KeyFilter::EveryKey);
    else
        m_keyboard.clear();
    return true;
}
