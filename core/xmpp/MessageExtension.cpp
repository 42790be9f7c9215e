#include "xmpp/MessageExtension.h"

#include "model/message/MessageKeys.h"
#include "xmpp/KelvaniXMPPMessage.h"
#include "xmpp/MUCExtention.h"

#include <QDomElement>
#include <QXmppClient.h>

namespace {

const QString kMessageElement = QStringLiteral("message");
const QString kErrorElement = QStringLiteral("error");
const QString kBodyElement = QStringLiteral("body");
// The key of a keyed body: its language, as the stream's parser names it or as written.
const QString kLangAttribute = QStringLiteral("lang");
const QString kQualifiedLangAttribute = QStringLiteral("xml:lang");
const QString kCodeAttribute = QStringLiteral("code");
// The server's bounces of a message it could not deliver: no such user, not acceptable.
constexpr int kBounceCodes[] = {404, 406};
// The same bounces by their condition, for a server that leaves the legacy code out.
constexpr QXmppStanza::Error::Condition kBounceConditions[] = {
    QXmppStanza::Error::ItemNotFound,
    QXmppStanza::Error::RecipientUnavailable,
    QXmppStanza::Error::RemoteServerNotFound,
    QXmppStanza::Error::NotAcceptable,
};

bool isBounce(const QDomElement &element, const QXmppMessage &parsed)
{
    const int code = element.firstChildElement(kErrorElement).attribute(kCodeAttribute).toInt();
    if (std::find(std::begin(kBounceCodes), std::end(kBounceCodes), code) != std::end(kBounceCodes))
        return true;
    const QXmppStanza::Error::Condition condition = parsed.error().condition();
    return std::find(std::begin(kBounceConditions), std::end(kBounceConditions), condition)
        != std::end(kBounceConditions);
}

} // namespace

bool MessageExtension::handleStanza(const QDomElement &element)
{
    if (element.tagName() != kMessageElement)
        return false;
    const QDomElement unwrapped = KelvaniXMPPMessage::unwrapCarbon(element);
    // A forged carbon is dropped here: no other extension may read it either.
    if (unwrapped.isNull())
        return true;

    KelvaniXMPPMessage stanza;
    if (stanza.parseElement(unwrapped, false)) {
        if (!stanza.takeRoomMember(roomMemberAddress(stanza.from())))
            return true;
        // Asked before the record goes on: whether its sender may have a receipt is decided
        // by what the user had with it before this message.
        if (unwrapped == element && stanza.isReceiptRequested() && !stanza.id().isEmpty()
            && stanza.type() != QXmppMessage::GroupChat)
            emit receiptRequested(stanza.from(), stanza.id());
        emit receivedKelvaniMessage(stanza.message(), stanza.from());
        return true;
    }
    QString chatId;
    bool composing = false;
    // A text of another make carries its typing state along: the state counts, and the text
    // is still one the client cannot read.
    const bool text = carriesText(element);
    if (KelvaniXMPPMessage().parseComposingState(unwrapped, &chatId, &composing)) {
        debug(QStringLiteral("MessageExtension::handleStanza | composingState: %1 %2")
                  .arg(chatId, composing ? QStringLiteral("true") : QStringLiteral("false")));
        emit receivedKelvaniChangeComposingState(chatId, composing);
        if (!text || unwrapped != element)
            return true;
    }
    QXmppMessage plain;
    plain.parse(element);
    if (plain.type() == QXmppMessage::Error && isBounce(element, plain)) {
        emit cancelSendMessage(plain.id(), plain.from());
        return true;
    }
    if (!plain.receiptId().isEmpty()) {
        emit receivedKelvaniDelivery(plain.from(), plain.receiptId());
        return true;
    }
    // An error is never answered, nor a copy of what another device of the user took.
    if (text && unwrapped == element && plain.type() != QXmppMessage::Error) {
        emit receivedUnreadableText(plain.from(), plain.id(), plain.type());
        return true;
    }
    return false;
}

bool MessageExtension::carriesText(const QDomElement &element)
{
    bool text = false;
    for (QDomElement body = element.firstChildElement(kBodyElement); !body.isNull();
         body = body.nextSiblingElement(kBodyElement)) {
        // A record of the service's own (one the client refused, or of a kind it does not
        // know yet) is no text of another make.
        const QString key = body.hasAttribute(kLangAttribute) ? body.attribute(kLangAttribute)
                                                              : body.attribute(kQualifiedLangAttribute);
        if (key == MessageKeys::kMajorType)
            return false;
        text = text || !body.text().isEmpty();
    }
    return text;
}

QString MessageExtension::roomMemberAddress(const QString &occupantJid)
{
    const MUCExtention *rooms = client() ? client()->findExtension<MUCExtention>() : nullptr;
    return rooms ? rooms->memberAddress(occupantJid, client()->configuration().jidBare()) : QString();
}
