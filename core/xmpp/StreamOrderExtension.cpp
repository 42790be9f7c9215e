/*
 * Passes each offered element to the client, whose true result keeps it from later extensions.
 */
#include "xmpp/StreamOrderExtension.h"

#include "xmpp/XMPPStreamClient.h"

StreamOrderExtension::StreamOrderExtension(XMPPStreamClient *client)
    : m_client(client)
{
}

bool StreamOrderExtension::handleStanza(const QDomElement &element)
{
    return m_client->elementReachedExtensions(element);
}
