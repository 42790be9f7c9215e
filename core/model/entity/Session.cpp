/*
 * Reads a session record from a reply and writes it back, with times held as QDateTime and
 * exchanged as seconds. fromJson and the seconds setters share one range-checked conversion, and
 * toJson and the text getters share the reverse one, so both times follow the same rules. Whether
 * a session counts as empty rests on the id alone, whatever else was read.
 */
#include "model/entity/Session.h"

#include "model/JsonRead.h"
#include "model/entity/EntityJson.h"

#include <QJsonValue>

#include <limits>

namespace {

const QString IdKey = QStringLiteral("Id");
// The spelling some replies use for the same key.
const QString IdUpperKey = QStringLiteral("ID");
const QString ModelKey = QStringLiteral("Model");
const QString PlatformKey = QStringLiteral("Platform");
const QString LastIPKey = QStringLiteral("LastIP");
const QString LastOnlineTimeKey = QStringLiteral("LastOnlineTime");
const QString OnlineStatusKey = QStringLiteral("OnlineStatus");
const QString CreateTimeKey = QStringLiteral("CreateTime");

constexpr qint64 MSecsPerSecond = 1000;

QDateTime timeFromSeconds(qint64 seconds)
{
    // Seconds whose milliseconds overflow are no time at all.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / MSecsPerSecond;
    // Tested before the multiplication, since signed overflow is undefined. Zero passes and gives
    // the epoch itself, which is a valid time and not an unset one.
    if (seconds > limit || seconds < -limit)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(seconds * MSecsPerSecond);
}

QString secondsText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // Drops the part below a second: 1999 ms gives "1".
    return QString::number(time.toMSecsSinceEpoch() / MSecsPerSecond);
}

// Text or number: seconds; another type keeps the time; a missing key unsets it.
void readTime(const QJsonObject &json, const QString &key, QDateTime *time)
{
    const QJsonValue value = json.value(key);
    // A missing key reads as Undefined, whereas a JSON null is a type of its own that matches
    // neither test, so the time stays as it was.
    if (value.isUndefined())
        *time = QDateTime();
    else if (value.isString() || value.isDouble())
        *time = timeFromSeconds(EntityJson::int64FromTextOrTruncatedNumber(value));
}

} // namespace

Session::Session()
{
    clear();
}

Session::Session(const QJsonObject &json)
{
    fromJson(json);
}

void Session::clear()
{
    m_id.clear();
    m_model.clear();
    m_platform.clear();
    m_lastIP.clear();
    m_lastOnlineDateTime = QDateTime();
    m_onlineStatus = false;
    m_createDateTime = QDateTime();
}

bool Session::isEmpty() const
{
    return m_id.isEmpty();
}

QJsonObject Session::toJson() const
{
    return QJsonObject{
        {IdKey, m_id},
        {ModelKey, m_model},
        {PlatformKey, m_platform},
        {LastIPKey, m_lastIP},
        {LastOnlineTimeKey, lastOnlineTime()},
        {OnlineStatusKey, onlineStatusText()},
        {CreateTimeKey, createTime()},
    };
}

bool Session::fromJson(const QJsonObject &json)
{
    JsonRead::readTexts<Session>(json,
                                 {{IdKey, &Session::m_id},
                                  {ModelKey, &Session::m_model},
                                  {PlatformKey, &Session::m_platform},
                                  {LastIPKey, &Session::m_lastIP}},
                                 this);
    // "Id" wins when both spellings hold text; "ID" is looked at only when the id is still empty.
    if (m_id.isEmpty())
        m_id = JsonRead::text(json, IdUpperKey);
    readTime(json, LastOnlineTimeKey, &m_lastOnlineDateTime);
    m_onlineStatus = JsonRead::textFlag(json, OnlineStatusKey);
    readTime(json, CreateTimeKey, &m_createDateTime);
    // A false result does not undo the read: the other fields keep what was just taken from the
    // JSON.
    return !m_id.isEmpty();
}

QString Session::lastOnlineTime() const
{
    return secondsText(m_lastOnlineDateTime);
}

void Session::setLastOnlineTimeSeconds(qint64 seconds)
{
    m_lastOnlineDateTime = timeFromSeconds(seconds);
}

QString Session::onlineStatusText() const
{
    return JsonRead::flagText(m_onlineStatus);
}

QString Session::createTime() const
{
    return secondsText(m_createDateTime);
}

void Session::setCreateTimeSeconds(qint64 seconds)
{
    m_createDateTime = timeFromSeconds(seconds);
}

bool moreRecentlyOnline(const Session &a, const Session &b)
{
    // The comparison is strict: two sessions with the same time give false both ways, as a sort's
    // less-than must.
    return a.lastOnlineDateTime() > b.lastOnlineDateTime();
}
