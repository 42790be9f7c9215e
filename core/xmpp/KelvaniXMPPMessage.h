#pragma once

#include "model/message/Message.h"

#include <QXmppMessage.h>

class QDomElement;

// A message stanza that carries one `Message` record: the record's fields travel as
// "body" elements keyed by "xml:lang", the unkeyed body being the text. Builds the
// outgoing stanza of a record and reads received and stored stanzas, carbon copies and
// typing notifications. Used on the core thread.
class KelvaniXMPPMessage : public QXmppMessage
{
public:
    // An empty stanza holding an empty record; used before parsing.
    KelvaniXMPPMessage() = default;
    // The outgoing stanza of `message`: type and recipient by the record's kind, no
    // sender, the text as the plain body, every wire key as a keyed body (keys only the
    // stored form holds are never sent), then the client version and the send time.
    // `resource` is the client's own resource, which a time-sync message is addressed to.
    KelvaniXMPPMessage(const Message &message, const QString &resource);
    ~KelvaniXMPPMessage() override;

    // A copy of the held record: the built one, or the parsed message after a successful
    // `parseElement`.
    Message message() const { return m_message; }

    // The element to parse: the forwarded message of a carbon copy, or the element itself
    // when it is no carbon. A carbon whose outer sender is neither absent nor the user's
    // own bare address is forged: a null element, and a warning.
    static QDomElement unwrapCarbon(const QDomElement &element);

    // Reads a received "chat" or "groupchat" message stanza into the stanza and the held
    // record. `qualifiedLang` looks the body keys up under the qualified name "xml:lang"
    // (trees built without namespace processing) instead of the local name "lang". False
    // for an error stanza, another stanza type, a sender outside the chat, group and bot
    // domains, a room message without a sender's resource, bodies without both message
    // types, or a bot account's record of any other kind than its bot chat's.
    bool parseElement(const QDomElement &element, bool qualifiedLang);

    // After `parseElement` of a room message: its author becomes the member the room vouches
    // for, `memberAddress` being the bare address the room shows behind the sending occupant
    // (empty when it shows none). The nickname is the occupant's own pick and names nobody.
    // False, the record cleared and a warning left, when the room vouches for no user of the
    // chat domain; true, unchanged, for any other stanza and for the server's direct member
    // host.
    bool takeRoomMember(const QString &memberAddress);

    // True for a typing notification (any chat state) addressed to the signed-in user by a
    // user of the chat or bot domain: `chatId` is the sender, `composing` whether the state
    // is "composing" (every other one ends the typing).
    bool parseComposingState(const QDomElement &element, QString *chatId, bool *composing);

private:
    void setTypeAndRecipient(const QString &resource);
    void setKeyedBodies();

    Message m_message;
};
