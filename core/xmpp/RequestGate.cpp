/*
 * Filters on `handleStanza`'s return value: false lets a stanza go on to the next extensions, true
 * ends its way here. The sender check passed to the constructor decides for requests alone.
 */
#include "xmpp/RequestGate.h"

#include "platform/Logger.h"

#include <QDomElement>
#include <QXmppClient.h>
#include <QXmppIq.h>

namespace {

const QString kIqElement = QStringLiteral("iq");
const QString kTypeAttribute = QStringLiteral("type");
const QString kFromAttribute = QStringLiteral("from");
const QString kIdAttribute = QStringLiteral("id");
const QStringList kRequestTypes{QStringLiteral("get"), QStringLiteral("set")};

} // namespace

// `mayAsk` must hold a callable: it is called without a test, and an empty `std::function` throws.
RequestGate::RequestGate(std::function<bool(const QString &senderJid)> mayAsk)
    : m_mayAsk(std::move(mayAsk))
{
}

bool RequestGate::handleStanza(const QDomElement &element)
{
    // Results and errors pass unasked, since they answer the client's own requests.
    if (element.tagName() != kIqElement || !kRequestTypes.contains(element.attribute(kTypeAttribute)))
        return false;
    const QString sender = element.attribute(kFromAttribute);
    if (m_mayAsk(sender))
        return false;
    KLOG(Logger::Warning, QStringLiteral("refused to answer a request from %1: not a sender the user "
                                         "talks with")
                              .arg(sender));
    // The request's own id and sender, nothing of its payload: the server's answer for a
    // resource that is not there carries no more.
    QXmppIq answer(QXmppIq::Error);
    // The id lets the sender match the error to its request.
    answer.setId(element.attribute(kIdAttribute));
    answer.setTo(sender);
    answer.setError(QXmppStanza::Error(QXmppStanza::Error::Cancel, QXmppStanza::Error::ServiceUnavailable));
    // Without a client no answer goes out, but the request is still kept from the library.
    if (client())
        client()->sendPacket(answer);
    return true;
}
