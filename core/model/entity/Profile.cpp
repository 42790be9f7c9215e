/*
 * Carries a user's profile between its JSON form and typed fields. The official flag travels as
 * text, and the last activity is held as a QDateTime but written as whole seconds. The avatar URLs
 * are rewritten on the way out, in the getters that toJson also uses, so the JSON written here
 * holds the rewritten URLs. The my-contact flag stays out of both directions.
 */
#include "model/entity/Profile.h"

#include "model/JsonRead.h"
#include "model/entity/EntityJson.h"
#include "model/entity/EntityKeys.h"

#include <limits>

using namespace EntityKeys;

namespace {

const QString kKelvaniId = QStringLiteral("KelvaniId");

} // namespace

Profile::Profile(const QJsonObject &json)
{
    fromJson(json);
}

QString Profile::avatarURL() const
{
    return m_avatarURL.rewritten();
}

QString Profile::avatarThumbnailURL() const
{
    return m_avatarThumbnailURL.rewritten();
}

QString Profile::officialUserText() const
{
    return JsonRead::flagText(m_officialUser);
}

void Profile::setLastActivitySeconds(qint64 seconds)
{
    // Seconds whose milliseconds would not fit are no time at all.
    const qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // The limit is 9223372036854775; one second more, times 1000, would overflow qint64.
    if (seconds > limit || seconds < -limit)
        m_lastActivityTime = QDateTime();
    else
        m_lastActivityTime = QDateTime::fromMSecsSinceEpoch(seconds * 1000);
}

QString Profile::lastActivity() const
{
    if (!m_lastActivityTime.isValid())
        return QStringLiteral("0");
    // Integer division drops the milliseconds: 1999 ms gives "1", and 500 ms gives "0", which
    // reads back as unset.
    return QString::number(m_lastActivityTime.toMSecsSinceEpoch() / 1000);
}

// Also resets the my-contact flag, which fromJson leaves alone.
void Profile::clear()
{
    *this = Profile();
}

QJsonObject Profile::toJson() const
{
    return QJsonObject{
        {kMemberID, m_memberID},
        {kAvatarThumbnailURL, avatarThumbnailURL()},
        {kAvatarURL, avatarURL()},
        {kCanReply, m_canReply},
        {kMotto, m_motto},
        {kNickname, m_nickname},
        {kKelvaniId, m_kelvaniId},
        {kOfficialUser, officialUserText()},
        {kLastActivity, lastActivity()},
    };
}

bool Profile::fromJson(const QJsonObject &json)
{
    JsonRead::readTexts(json,
                        {
                            {kMemberID, &Profile::m_memberID},
                            {kCanReply, &Profile::m_canReply},
                            {kNickname, &Profile::m_nickname},
                            {kMotto, &Profile::m_motto},
                            {kKelvaniId, &Profile::m_kelvaniId},
                        },
                        this);
    m_avatarURL = JsonRead::text(json, kAvatarURL);
    m_avatarThumbnailURL = JsonRead::text(json, kAvatarThumbnailURL);

    m_officialUser = JsonRead::textFlag(json, kOfficialUser);

    // Zero seconds is how an unset time is written, so it reads back as unset.
    const QJsonValue lastActivity = json.value(kLastActivity);
    // A missing key unsets the time, while a null or another JSON type keeps the earlier one.
    if (lastActivity.isUndefined()) {
        m_lastActivityTime = QDateTime();
    } else if (lastActivity.isString() || lastActivity.isDouble()) {
        const qint64 seconds = EntityJson::int64FromTextOrTruncatedNumber(lastActivity);
        if (seconds == 0)
            m_lastActivityTime = QDateTime();
        else
            setLastActivitySeconds(seconds);
    }
    return !isEmpty();
}
