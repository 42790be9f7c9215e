#pragma once

#include "model/message/Message.h"

#include <QXmppMessage.h>

class QDomElement;

// A message stanza that carries one `Message` record: the record's fields travel as
// "body" elements keyed by "xml:lang", the unkeyed body being the text. Reads received
// and stored stanzas into a record. Used on the core thread.
class KelvaniXMPPMessage : public QXmppMessage
{
public:
    KelvaniXMPPMessage() = default;
    ~KelvaniXMPPMessage() override;

    // A copy of the held record: the parsed message after a successful `parseElement`.
    Message message() const { return m_message; }

    // Reads a "chat" or "groupchat" message stanza into the stanza and the held record.
    // `qualifiedLang` looks the body keys up under the qualified name "xml:lang" (trees
    // built without namespace processing, such as stored stanza text) instead of the local
    // name "lang". False for an error stanza, another stanza type, a room message without
    // a sender's resource, or bodies without both message types.
    bool parseElement(const QDomElement &element, bool qualifiedLang);

private:
    Message m_message;
};
