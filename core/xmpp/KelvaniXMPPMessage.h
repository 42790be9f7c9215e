#pragma once

#include "model/message/Message.h"

#include <QJsonObject>
#include <QXmppMessage.h>

class QDomElement;

// A message stanza that carries one `Message` record: the record's fields travel as
// "body" elements keyed by "xml:lang", the unkeyed body being the text. Reads received
// and stored stanzas into a record. Used on the core thread; the two chat domains are
// process-wide and may be read from any thread.
class KelvaniXMPPMessage : public QXmppMessage
{
public:
    KelvaniXMPPMessage() = default;
    ~KelvaniXMPPMessage() override;

    // A copy of the held record: the parsed message after a successful `parseElement`.
    Message message() const { return m_message; }

    // Reads a "chat" or "groupchat" message stanza into the held record. `qualifiedLang`
    // looks the body keys up under the qualified name "xml:lang" (trees built without
    // namespace processing, such as stored stanza text) instead of the local name
    // "lang". False for an error stanza, another stanza type, a room message without a
    // sender's resource, or bodies without both message types.
    bool parseElement(const QDomElement &element, bool qualifiedLang);

    // The domain of one-to-one addresses and of group rooms, from the chat-server record
    // the client was last configured with; empty until then.
    static QString chatDomain();
    static void setChatDomain(const QString &domain);
    static QString groupDomain();
    static void setGroupDomain(const QString &domain);

private:
    bool parseRegularMessage(const QDomElement &element, QJsonObject &json, bool qualifiedLang) const;
    static QJsonObject parseBodyKeyValues(const QDomElement &element, bool qualifiedLang);
    bool parseFromAndTo(QJsonObject &json) const;
    static void parseChatId(const QString &fromUser, const QString &toUser, QJsonObject &json);
    bool parseUserId(const QString &fromUser, QJsonObject &json) const;
    static void parseUserName(const QString &toUser, QJsonObject &json);

    Message m_message;
};
