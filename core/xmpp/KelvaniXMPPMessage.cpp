#include "xmpp/KelvaniXMPPMessage.h"

#include "model/control/ControlKeys.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStanzaReader.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

#include <QDomElement>
#include <QSet>
#include <QXmppElement.h>

namespace {

const QString kBodyElement = QStringLiteral("body");
const QString kLangAttribute = QStringLiteral("xml:lang");
const QString kStanzaLanguage = QStringLiteral("en");
const QString kClientVersionKey = QStringLiteral("CV");
const QString kClientTimeKey = QStringLiteral("CT");
const QString kUsernameKey = QStringLiteral("USERNAME");
const QString kSentCarbon = QStringLiteral("sent");
const QString kReceivedCarbon = QStringLiteral("received");
const QString kForwardedElement = QStringLiteral("forwarded");
const QString kMessageElement = QStringLiteral("message");
const QString kCarbonsNamespace = QStringLiteral("urn:xmpp:carbons:2");
const QString kForwardNamespace = QStringLiteral("urn:xmpp:forward:0");
const QString kFromAttribute = QStringLiteral("from");
const QString kChatType = QStringLiteral("chat");
const QString kGroupChatType = QStringLiteral("groupchat");
// The host part of a room member address that names the member directly.
const QString kDirectMemberHost = QStringLiteral("s");
const QChar kAddressSeparator = QLatin1Char('@');
const QChar kResourceSeparator = QLatin1Char('/');

// Record keys that travel under another wire key.
const QHash<QString, QString> &wireKeyOf()
{
    static const QHash<QString, QString> keys{
        {ControlKeys::SecondaryMessageId, MessageKeys::kMessageId},
        {MessageKeys::kSecondaryUserId, MessageKeys::kUserId},
    };
    return keys;
}

// The control kinds that go to one user as "chat"; the others go out as "normal".
bool isUserControlKind(int minorType)
{
    namespace Minor = MessageMinorType;
    static const QSet<int> kinds{Minor::Seen, Minor::ChannelMembershipRemove,
                                 Minor::ChannelMembershipAdd, Minor::ChannelMembershipChangeRole,
                                 Minor::GroupInvitation, Minor::UpdateConversationMuteStatus,
                                 Minor::EditMessage, Minor::SelfSeen, Minor::MessageDeleted,
                                 Minor::DraftMessage, Minor::UpdateConversationPinStatus,
                                 Minor::ConversationDeleted, Minor::Privacy};
    return kinds.contains(minorType);
}

QXmppElement keyedBody(const QString &key, const QString &text)
{
    QXmppElement body;
    body.setTagName(kBodyElement);
    if (!key.isEmpty())
        body.setAttribute(kLangAttribute, key);
    body.setValue(text);
    return body;
}

QString bareAddress(const QString &address)
{
    return address.section(kResourceSeparator, 0, 0);
}

QString domainOf(const QString &address)
{
    return bareAddress(address).section(kAddressSeparator, 1);
}

// Only the chat server's own domains speak for a user: one-to-one and bot messages come
// from the chat or bot domain, room messages from the group domain (or a member's direct
// address). Anything else is a foreign sender posing as one of ours.
bool isTrustedSender(const QString &type, const QString &from)
{
    const QString domain = domainOf(from);
    if (domain.isEmpty())
        return false;
    if (type == kGroupChatType)
        return domain.compare(Globals::groupDomain(), Qt::CaseInsensitive) == 0
            || domain == kDirectMemberHost;
    return domain.compare(Globals::chatDomain(), Qt::CaseInsensitive) == 0
        || domain.compare(BotAddress::botDomain(), Qt::CaseInsensitive) == 0;
}

QString ownBareAddress()
{
    return Globals::userName() + kAddressSeparator + Globals::chatDomain();
}

bool isOnBotDomain(const QString &address)
{
    return domainOf(address).compare(BotAddress::botDomain(), Qt::CaseInsensitive) == 0;
}

bool isOwnAddress(const QString &address)
{
    return bareAddress(address).compare(ownBareAddress(), Qt::CaseInsensitive) == 0;
}

// A bot speaks only from its own address on the bot domain (the user's own copy names
// the bot as its recipient): a user writing a bot message would be listed as a bot and
// could drive the user's keyboards.
bool isBotChatAddress(const QString &from, const QString &to)
{
    return isOnBotDomain(isOwnAddress(from) ? to : from);
}

// What a bot account may say: its chat's messages and the notice of its changed data.
// Anything else from the bot domain would be read as the chat-domain user of the same
// name (a deletion in that user's chat, say).
bool isBotRecord(const Message &message)
{
    return message.majorType() == MessageMajorType::Bot
        || (message.isControlMessage() && message.minorType() == MessageMinorType::BotChangeMetadata);
}

} // namespace

KelvaniXMPPMessage::KelvaniXMPPMessage(const Message &message, const QString &resource)
    : m_message(message)
{
    setTypeAndRecipient(resource);
    setFrom(QString());
    if (!m_message.messageBody().isEmpty())
        setBody(m_message.messageBody());
    setId(m_message.messageId());
    setReceiptRequested(false);
    setLang(kStanzaLanguage);
    setKeyedBodies();
}

KelvaniXMPPMessage::~KelvaniXMPPMessage() = default;

void KelvaniXMPPMessage::setTypeAndRecipient(const QString &resource)
{
    const QString chatId = m_message.from();
    const int majorType = m_message.majorType();
    const bool control = majorType == MessageMajorType::ControlMessage;
    if (m_message.isGroupMessage()) {
        setType(QXmppMessage::GroupChat);
        setTo(chatId + kAddressSeparator + Globals::groupDomain());
        return;
    }
    if (majorType != MessageMajorType::SimpleChat && majorType != MessageMajorType::Bot
        && !(control && isUserControlKind(m_message.minorType()))) {
        // Channel posts and the other control kinds go to the server itself.
        setType(QXmppMessage::Normal);
        setTo(QString());
        return;
    }
    setType(QXmppMessage::Chat);
    const bool bot = majorType == MessageMajorType::Bot || m_message.isBotControlMessage();
    QString to = chatId + kAddressSeparator + (bot ? BotAddress::botDomain() : Globals::chatDomain());
    // The clock calibration measures the echo of a message to this very client.
    if (m_message.isTimeSyncMessage())
        to += kResourceSeparator + resource;
    setTo(to);
}

void KelvaniXMPPMessage::setKeyedBodies()
{
    QXmppElementList bodies;
    // A stanza always holds exactly one unkeyed body.
    if (m_message.messageBody().isEmpty())
        bodies << keyedBody(QString(), QString());

    QJsonObject wire = m_message.toMetaJson();
    Message::removeLocalKeys(wire);
    const int majorType = m_message.majorType();
    if (majorType == MessageMajorType::GroupChat || majorType == MessageMajorType::ControlMessage) {
        // The room or the server names the author; a control record's user travels as
        // its secondary id.
        wire.remove(MessageKeys::kUserId);
        wire.remove(kUsernameKey);
    }
    for (auto it = wire.constBegin(); it != wire.constEnd(); ++it) {
        const QString key = wireKeyOf().value(it.key(), it.key());
        bodies << keyedBody(key, it.value().toVariant().toString());
    }
    bodies << keyedBody(kClientVersionKey, Globals::clientVersionText());
    bodies << keyedBody(kClientTimeKey, QString::number(ServerTime::currentMSecsSinceEpoch()));
    setExtensions(bodies);
}

QDomElement KelvaniXMPPMessage::unwrapCarbon(const QDomElement &element)
{
    QDomElement carbon = element.firstChildElement(kSentCarbon);
    if (carbon.isNull())
        carbon = element.firstChildElement(kReceivedCarbon);
    if (carbon.isNull() || carbon.namespaceURI() != kCarbonsNamespace)
        return element;
    const QDomElement forwarded = carbon.firstChildElement(kForwardedElement);
    if (forwarded.isNull() || forwarded.namespaceURI() != kForwardNamespace)
        return element;
    const QDomElement inner = forwarded.firstChildElement(kMessageElement);
    if (inner.isNull())
        return element;
    // Only the user's own server hands out copies of the account's messages (XEP-0280):
    // any other sender could slip a message of anyone's into the chat this way.
    const QString from = element.attribute(kFromAttribute);
    if (!from.isEmpty() && bareAddress(from).compare(ownBareAddress(), Qt::CaseInsensitive) != 0) {
        KLOG(Logger::Warning, QStringLiteral("refused a carbon from ") + from);
        return QDomElement();
    }
    return inner;
}

bool KelvaniXMPPMessage::parseElement(const QDomElement &element, bool qualifiedLang)
{
    parse(element);
    if (type() == QXmppMessage::Error)
        return false;
    const QString stanzaType = element.attribute(QStringLiteral("type"));
    if ((stanzaType == kChatType || stanzaType == kGroupChatType) && !isTrustedSender(stanzaType, from())) {
        KLOG(Logger::Warning, QStringLiteral("refused a message from ") + from());
        return false;
    }
    if (!MessageStanzaReader::read(element, qualifiedLang, &m_message))
        return false;
    if (m_message.majorType() == MessageMajorType::Bot && !isBotChatAddress(from(), to())) {
        KLOG(Logger::Warning, QStringLiteral("refused a bot message from ") + from());
        m_message.clear();
        return false;
    }
    if (isOnBotDomain(from()) && !isBotRecord(m_message)) {
        KLOG(Logger::Warning, QStringLiteral("refused a %1 record from the bot account ")
                                      .arg(m_message.minorTypeName())
                                  + bareAddress(from()));
        m_message.clear();
        return false;
    }
    return true;
}

bool KelvaniXMPPMessage::takeRoomMember(const QString &memberAddress)
{
    if (type() != QXmppMessage::GroupChat || domainOf(from()) == kDirectMemberHost)
        return true;
    const QString user = memberAddress.section(kAddressSeparator, 0, 0);
    if (user.isEmpty() || domainOf(memberAddress).compare(Globals::chatDomain(), Qt::CaseInsensitive) != 0) {
        KLOG(Logger::Warning, QStringLiteral("refused a %1 record from %2: "
                                             "the room vouches for no member behind it")
                                      .arg(m_message.minorTypeName(), from()));
        m_message.clear();
        return false;
    }
    m_message.setUserId(user);
    return true;
}

bool KelvaniXMPPMessage::parseComposingState(const QDomElement &element, QString *chatId, bool *composing)
{
    parse(element);
    if (type() == QXmppMessage::Error)
        return false;
    const QStringList recipient = to().split(kAddressSeparator, Qt::SkipEmptyParts);
    if (recipient.isEmpty() || recipient.first() != Globals::userName())
        return false;
    const QStringList sender = from().split(kAddressSeparator, Qt::SkipEmptyParts);
    if (sender.isEmpty() || !isTrustedSender(kChatType, from()))
        return false;
    // Every state but composing ends the typing at once: paused, and also active, inactive
    // and gone, which clients of other makes send in its place.
    if (state() == QXmppMessage::None)
        return false;
    *composing = state() == QXmppMessage::Composing;
    *chatId = sender.first();
    return true;
}
