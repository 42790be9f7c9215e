#pragma once

#include <QXmppClientExtension.h>

class XMPPStreamClient;

// The extension the connection client keeps first: it sees each element before every other
// extension, so that stanzas are counted and elements the library swallows are delivered
// in stream order, and it keeps the library from negotiating stream management itself.
// Owned by the client's extension list; core thread.
class StreamOrderExtension : public QXmppClientExtension
{
    Q_OBJECT

public:
    explicit StreamOrderExtension(XMPPStreamClient *client);

    // Every element goes on to the next extensions, but the stanzas of a stream the
    // client is abandoning (`XMPPStreamClient::abandonStream`).
    bool handleStanza(const QDomElement &element) override;

private:
    XMPPStreamClient *m_client;
};
