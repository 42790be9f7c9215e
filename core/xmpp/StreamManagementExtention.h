#pragma once

#include "xmpp/SMPacket.h"

#include <QXmppClientExtension.h>

class XMPPStreamClient;

// Stream management ("urn:xmpp:sm:3") in its simplest form, without resumption: enables
// it after every connection, answers the server's requests with the count of stanzas
// received, and reports the server's answers, which the messaging client takes as the
// per-message acknowledgement. Installed first among the messaging client's extensions,
// on an `XMPPStreamClient`; core thread.
class StreamManagementExtention : public QXmppClientExtension
{
    Q_OBJECT

public:
    StreamManagementExtention() = default;

    // Takes the elements of the namespace: "r" is answered, "a" reported, "enabled" sets
    // both counts to 0, "failed" leaves stream management off for this connection.
    bool handleStanza(const QDomElement &element) override;
    // Writes the answer with the count of stanzas received.
    void sendSMAnswer();

signals:
    // The count of each answer from the server.
    void receivedSMAnswer(uint count);
    // The server confirmed stream management: the counts start again from 0.
    void recievedSMEnable();
    // Declared for the messaging client's wiring; the extension writes its packets itself.
    void sendSMPacket(const SMPacket &sm);

public slots:
    // Enables stream management on the new connection.
    void connected();
    void _receivedSMAnswer(const SMPacket &sm);

private:
    XMPPStreamClient *streamClient();
    bool write(const SMPacket &packet, bool isSMRequest);
};
