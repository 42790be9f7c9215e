/*
 * Maps the packet types to tag names through one table, used by index for writing and searched for
 * reading.
 */
#include "xmpp/SMPacket.h"

#include <QDomElement>
#include <QXmlStreamWriter>

const char *const SMPacket::Namespace = "urn:xmpp:sm:3";

namespace {

const QString kCountAttribute = QStringLiteral("h");
const QString kNamespaceAttribute = QStringLiteral("xmlns");

// The tag name of each type, in the order of the enumeration.
const char *const kTagNames[] = {"enable", "enabled", "r", "a"};

} // namespace

bool SMPacket::toXml(QXmlStreamWriter *writer) const
{
    // Keeps the index inside `kTagNames`, which has no entry for `Invalid`.
    if (m_type < Enable || m_type >= Invalid)
        return false;
    writer->writeStartElement(QLatin1String(kTagNames[m_type]));
    writer->writeAttribute(kNamespaceAttribute, QLatin1String(Namespace));
    if (m_type == Answer)
        writer->writeAttribute(kCountAttribute, QString::number(m_h));
    writer->writeEndElement();
    return true;
}

bool SMPacket::serialize(QByteArray *data) const
{
    QXmlStreamWriter writer(data);
    return toXml(&writer);
}

bool SMPacket::parse(const QDomElement &element)
{
    if (element.namespaceURI() != QLatin1String(Namespace))
        return false;
    m_type = Invalid;
    // Relies on the types running without gaps from `Enable` to `Invalid`, in the table's order.
    for (int type = Enable; type < Invalid; ++type) {
        if (element.tagName() == QLatin1String(kTagNames[type]))
            m_type = static_cast<Type>(type);
    }
    if (m_type == Invalid)
        return false;
    if (m_type == Answer) {
        bool ok = false;
        // Counts go up to 4294967295; "4294967296" does not fit 32 bits, fails to convert and
        // reads as 0.
        const quint32 h = element.attribute(kCountAttribute).toUInt(&ok);
        m_h = ok ? h : 0;
    }
    return true;
}
