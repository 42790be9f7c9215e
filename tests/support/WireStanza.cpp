/*
 * Parses the XML once at construction and writes the parsed root element, if any, on each toXml().
 */
#include "support/WireStanza.h"

#include <QDomDocument>

WireStanza::WireStanza(const QString &text)
{
    QDomDocument document;
    m_valid = document.setContent(text);
    if (m_valid)
        m_element = QXmppElement(document.documentElement());
}

void WireStanza::toXml(QXmlStreamWriter *writer) const
{
    if (m_valid)
        m_element.toXml(writer);
}
