#include "xmpp/KelvaniXMPPMessage.h"

#include "model/message/MessageStanzaReader.h"

#include <QDomElement>

KelvaniXMPPMessage::~KelvaniXMPPMessage() = default;

bool KelvaniXMPPMessage::parseElement(const QDomElement &element, bool qualifiedLang)
{
    parse(element);
    return MessageStanzaReader::read(element, qualifiedLang, &m_message);
}
