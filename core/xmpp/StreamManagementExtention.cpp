/*
 * Turns stream-management elements into replies, counter resets and signals, keeping no state of
 * its own: the counts live in the owning `XMPPStreamClient`. Incoming elements enter through
 * `handleStanza`, which dispatches on the packet type, and outgoing packets leave through `write`.
 * Without such a client nothing is sent, though received answers are still reported.
 */
#include "xmpp/StreamManagementExtention.h"

#include "platform/Logger.h"
#include "xmpp/XMPPStreamClient.h"

#include <QDomElement>

namespace {

const QString kFailedElement = QStringLiteral("failed");

} // namespace

XMPPStreamClient *StreamManagementExtention::streamClient()
{
    return qobject_cast<XMPPStreamClient *>(client());
}

// False when the client is of another class, the packet does not serialise or the send fails;
// `isSMRequest` lets the client start its acknowledgement timer.
bool StreamManagementExtention::write(const SMPacket &packet, bool isSMRequest)
{
    QByteArray data;
    XMPPStreamClient *owner = streamClient();
    return owner && packet.serialize(&data) && owner->sendStreamManagementPacket(data, isSMRequest);
}

void StreamManagementExtention::connected()
{
    write(SMPacket(SMPacket::Enable), false);
}

bool StreamManagementExtention::handleStanza(const QDomElement &element)
{
    SMPacket packet(SMPacket::Answer);
    if (!packet.parse(element)) {
        // The library answers a refusal with a second "connected"; stream management just
        // stays off for this connection, and unanswered requests end in the time-out.
        if (element.namespaceURI() == QLatin1String(SMPacket::Namespace) && element.tagName() == kFailedElement) {
            KLOG(Logger::Warning, QStringLiteral("the server refused stream management"));
            return true;
        }
        return false;
    }
    switch (packet.type()) {
    case SMPacket::Request:
        sendSMAnswer();
        break;
    case SMPacket::Answer:
        _receivedSMAnswer(packet);
        break;
    case SMPacket::Enabled:
        // Reset before the signal, so that directly connected receivers already find both counts
        // at 0.
        if (XMPPStreamClient *owner = streamClient())
            owner->resetStanzaCounters();
        emit recievedSMEnable();
        break;
    case SMPacket::Enable:
    case SMPacket::Invalid:
        break;
    }
    return true;
}

void StreamManagementExtention::sendSMAnswer()
{
    XMPPStreamClient *owner = streamClient();
    if (!owner)
        return;
    SMPacket answer(SMPacket::Answer);
    // With three stanzas read since the reset, h is 3: the request itself is not counted.
    answer.setH(owner->inboundStanzaCount());
    write(answer, false);
}

void StreamManagementExtention::_receivedSMAnswer(const SMPacket &sm)
{
    // As a public slot this can be reached without the dispatch in `handleStanza`.
    if (sm.type() != SMPacket::Answer)
        return;
    if (XMPPStreamClient *owner = streamClient())
        debug(QStringLiteral("StreamManagementExtention::_receivedSMAnswer | %1 %2")
                  .arg(owner->outboundStanzaCount()).arg(sm.h()));
    emit receivedSMAnswer(sm.h());
}
