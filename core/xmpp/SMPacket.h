#pragma once

#include <QByteArray>
#include <QMetaType>

class QDomElement;
class QXmlStreamWriter;

// One stream-management element ("urn:xmpp:sm:3"): the request to enable it, the server's
// confirmation, an acknowledgement request "r" and its answer "a" with the count "h".
// Written raw on the stream, never as a stanza. A plain value.
class SMPacket
{
public:
    enum Type { Enable = 0, Enabled = 1, Request = 2, Answer = 3, Invalid = 4 };

    explicit SMPacket(Type type = Invalid) : m_type(type) {}

    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    // The count of an answer; meaningful for `Answer` only.
    quint32 h() const { return m_h; }
    void setH(quint32 h) { m_h = h; }

    // The empty element with its "xmlns" (and for an answer "h"); false, nothing written,
    // for `Invalid`.
    bool toXml(QXmlStreamWriter *writer) const;
    // `toXml` into `data`, without an XML declaration.
    bool serialize(QByteArray *data) const;
    // Reads an element of the namespace by its tag name; false, the packet unchanged, for
    // another namespace, and false with the type `Invalid` for another tag name. An answer's
    // missing, negative or unreadable count reads as 0.
    bool parse(const QDomElement &element);

    // The namespace of the elements.
    static const char *const Namespace;

private:
    Type m_type = Invalid;
    quint32 m_h = 0;
};

Q_DECLARE_METATYPE(SMPacket)
