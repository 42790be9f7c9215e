#include "model/message/MessageStanzaReader.h"

#include "model/control/ControlKeys.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "model/message/StanzaTextReader.h"
#include "runtime/Globals.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonObject>

namespace {

const QString BodyElement = QStringLiteral("body");
const QString TypeAttribute = QStringLiteral("type");
const QString FromAttribute = QStringLiteral("from");
const QString ToAttribute = QStringLiteral("to");
const QString IdAttribute = QStringLiteral("id");
const QString ChatType = QStringLiteral("chat");
const QString GroupChatType = QStringLiteral("groupchat");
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

QString firstPiece(const QString &text, QChar separator)
{
    return text.section(separator, 0, 0);
}

QJsonObject bodyKeyValues(const QDomElement &element, bool qualifiedLang)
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

// Control records read the body's message id, user and name under secondary keys, since
// the envelope's keys are the stanza's own; a body of the secondary key wins.
void keepSecondaryKeys(QJsonObject &json)
{
    using namespace MessageKeys;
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
}

// The author of the message by the stanza's type and sender address; false for a type
// that carries no record or a room message without the member's resource.
bool readUserId(const QString &type, const QString &from, QJsonObject &json)
{
    using MessageKeys::kUserId;
    if (type == ChatType) {
        // The sender the server stamps is the author of every kind of record: a "USER_ID"
        // body is the peer's own claim and would let it pose as another author (the user
        // included). Stored stanza text may lack the sender; its body then is all there is.
        if (!json.contains(kUserId) || !from.isEmpty())
            json.insert(kUserId, firstPiece(from, AddressSeparator));
        return true;
    }
    if (type != GroupChatType)
        return false;
    // A room message comes from room@host/nickname, the nickname being the member's own
    // address; a member address on the direct host names the member itself.
    const QStringList pieces = from.split(ResourceSeparator);
    if (pieces.size() < 2)
        return false;
    const QStringList room = pieces.at(0).split(AddressSeparator);
    if (room.size() >= 2 && room.at(1) == DirectMemberHost)
        json.insert(kUserId, room.at(0));
    else
        json.insert(kUserId, firstPiece(pieces.at(1), AddressSeparator));
    return true;
}

} // namespace

bool MessageStanzaReader::read(const QDomElement &element, bool qualifiedLang, Message *message)
{
    const QString type = element.attribute(TypeAttribute);
    if (type != ChatType && type != GroupChatType)
        return false;
    QJsonObject json = bodyKeyValues(element, qualifiedLang);
    keepSecondaryKeys(json);

    const QString from = element.attribute(FromAttribute);
    const QString fromUser = firstPiece(from, AddressSeparator);
    const QString toUser = firstPiece(element.attribute(ToAttribute), AddressSeparator);
    // The user's own message (a copy from another device) belongs to the chat it went to.
    json.insert(MessageKeys::kFrom, fromUser == Globals::userName() ? toUser : fromUser);
    if (!readUserId(type, from, json))
        return false;
    json.insert(MessageKeys::kMessageUsername, toUser);
    json.insert(MessageKeys::kMessageId, element.attribute(IdAttribute));
    if (!message->fromJson(json))
        return false;
    // A record read from a room speaks for that room: only there may it change a group.
    if (type == GroupChatType)
        message->setControlMessageConversationType(ConversationType::Group);
    return true;
}

Message MessageStanzaReader::fromText(const QString &text)
{
    QDomDocument document;
    Message message;
    if (!StanzaTextReader::read(text, &document)
        || !read(document.documentElement(), true, &message))
        return Message();
    return message;
}
