#include "xmpp/KelvaniXMPPMessage.h"

#include "model/control/ControlKeys.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QDomElement>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString BodyElement = QStringLiteral("body");
const QString QualifiedLangAttribute = QStringLiteral("xml:lang");
const QString LangAttribute = QStringLiteral("lang");
const QString UsernameKey = QStringLiteral("USERNAME");
const QString SecondaryUsernameKey = QStringLiteral("SECONDARY_USERNAME");
// The host part of a room member address that names the member directly.
const QString DirectMemberHost = QStringLiteral("s");
const QChar AddressSeparator = QLatin1Char('@');
const QChar ResourceSeparator = QLatin1Char('/');

// The minor types whose "USER_ID" body names another user than the sender.
bool namesSecondaryUser(int minorType)
{
    using namespace MessageMinorType;
    return (minorType >= ChannelMembershipRemove && minorType <= ChannelMembershipChangeRole)
        || (minorType >= GroupInvitation && minorType <= GroupCreated);
}

struct Domains {
    QMutex lock;
    QString chat;
    QString group;
};

Domains &domains()
{
    static Domains values;
    return values;
}

QString firstPiece(const QString &text, QChar separator)
{
    return text.section(separator, 0, 0);
}

} // namespace

KelvaniXMPPMessage::~KelvaniXMPPMessage() = default;

bool KelvaniXMPPMessage::parseElement(const QDomElement &element, bool qualifiedLang)
{
    parse(element);
    if (type() == QXmppMessage::Error)
        return false;
    QJsonObject json;
    if (!parseRegularMessage(element, json, qualifiedLang))
        return false;
    return m_message.fromJson(json);
}

bool KelvaniXMPPMessage::parseRegularMessage(const QDomElement &element, QJsonObject &json,
                                             bool qualifiedLang) const
{
    using namespace MessageKeys;
    json = parseBodyKeyValues(element, qualifiedLang);
    // Control records read the body's message id, user and name under secondary keys,
    // since the envelope's keys are the stanza's own; a body of the secondary key wins.
    const auto keepAs = [&json](const QString &key, const QString &secondaryKey) {
        const auto value = json.constFind(key);
        if (value != json.constEnd() && !json.contains(secondaryKey))
            json.insert(secondaryKey, value.value());
    };
    const int minorType = messageMinorTypeFromName(json.value(kMinorType).toString());
    keepAs(kMessageId, ControlKeys::SecondaryMessageId);
    if (namesSecondaryUser(minorType))
        keepAs(kUserId, kSecondaryUserId);
    if (minorType == MessageMinorType::UserProfileChange)
        keepAs(UsernameKey, SecondaryUsernameKey);

    if (!parseFromAndTo(json))
        return false;
    json.insert(kMessageId, id());
    return true;
}

QJsonObject KelvaniXMPPMessage::parseBodyKeyValues(const QDomElement &element, bool qualifiedLang)
{
    const QString &langName = qualifiedLang ? QualifiedLangAttribute : LangAttribute;
    QJsonObject bodies;
    for (QDomElement body = element.firstChildElement(BodyElement); !body.isNull();
         body = body.nextSiblingElement(BodyElement)) {
        const QString key = body.hasAttribute(langName) ? body.attribute(langName)
                                                        : MessageKeys::kMessageBody;
        bodies.insert(key, body.text());
    }
    return bodies;
}

bool KelvaniXMPPMessage::parseFromAndTo(QJsonObject &json) const
{
    const QString fromUser = firstPiece(from(), AddressSeparator);
    const QString toUser = firstPiece(to(), AddressSeparator);
    parseChatId(fromUser, toUser, json);
    if (!parseUserId(fromUser, json))
        return false;
    parseUserName(toUser, json);
    return true;
}

void KelvaniXMPPMessage::parseChatId(const QString &fromUser, const QString &toUser, QJsonObject &json)
{
    // The user's own message (a copy from another device) belongs to the chat it went to.
    const bool fromMe = fromUser == Globals::userName();
    json.insert(MessageKeys::kFrom, fromMe ? toUser : fromUser);
}

bool KelvaniXMPPMessage::parseUserId(const QString &fromUser, QJsonObject &json) const
{
    using MessageKeys::kUserId;
    switch (type()) {
    case QXmppMessage::Chat:
        if (!json.contains(kUserId))
            json.insert(kUserId, fromUser);
        return true;
    case QXmppMessage::GroupChat: {
        // A room message comes from room@host/nickname, the nickname being the member's
        // own address; a member address on the direct host names the member itself.
        const QStringList pieces = from().split(ResourceSeparator);
        if (pieces.size() < 2)
            return false;
        const QStringList room = pieces.at(0).split(AddressSeparator);
        if (room.size() >= 2 && room.at(1) == DirectMemberHost)
            json.insert(kUserId, room.at(0));
        else
            json.insert(kUserId, firstPiece(pieces.at(1), AddressSeparator));
        return true;
    }
    default:
        return false;
    }
}

void KelvaniXMPPMessage::parseUserName(const QString &toUser, QJsonObject &json)
{
    json.insert(MessageKeys::kMessageUsername, toUser);
}

QString KelvaniXMPPMessage::chatDomain()
{
    QMutexLocker locker(&domains().lock);
    return domains().chat;
}

void KelvaniXMPPMessage::setChatDomain(const QString &domain)
{
    QMutexLocker locker(&domains().lock);
    domains().chat = domain;
}

QString KelvaniXMPPMessage::groupDomain()
{
    QMutexLocker locker(&domains().lock);
    return domains().group;
}

void KelvaniXMPPMessage::setGroupDomain(const QString &domain)
{
    QMutexLocker locker(&domains().lock);
    domains().group = domain;
}
