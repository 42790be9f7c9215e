#pragma once

#include "model/message/Message.h"

class QDomElement;

// Reads a message stanza's DOM tree into a `Message` record: the record's fields travel as
// "body" elements keyed by "xml:lang", the unkeyed body being the text, and the stanza's
// addresses give the chat, the author and the recipient. Kept in the model so that records
// holding stanza text (a conversation's last message) read it without the messaging
// client. Stateless; safe on any thread.
class MessageStanzaReader
{
public:
    // Reads a "chat" or "groupchat" stanza into `message`. `qualifiedLang` looks the body
    // keys up under the qualified name "xml:lang" (trees built without namespace
    // processing, such as stored stanza text) instead of the local name "lang". False for
    // an error stanza, another stanza type, a room message without a sender's resource, or
    // bodies without both message types. A "chat" stanza's author is its sender, whatever
    // its bodies claim (a stanza without a sender keeps its body's); a record read from a
    // room belongs to the group conversation type.
    static bool read(const QDomElement &element, bool qualifiedLang, Message *message);

    // Stanza text (as stored or received) read into a record; an empty record when the text
    // is refused or is no readable message stanza.
    static Message fromText(const QString &text);
};
