#include "xmpp/RequestGate.h"

#include "platform/Logger.h"

#include <QDomElement>

namespace {

const QString kIqElement = QStringLiteral("iq");
const QString kTypeAttribute = QStringLiteral("type");
const QString kFromAttribute = QStringLiteral("from");
const QStringList kRequestTypes{QStringLiteral("get"), QStringLiteral("set")};

} // namespace

RequestGate::RequestGate(std::function<bool(const QString &senderJid)> mayAsk)
    : m_mayAsk(std::move(mayAsk))
{
}

bool RequestGate::handleStanza(const QDomElement &element)
{
    if (element.tagName() != kIqElement || !kRequestTypes.contains(element.attribute(kTypeAttribute)))
        return false;
    const QString sender = element.attribute(kFromAttribute);
    if (m_mayAsk(sender))
        return false;
    KLOG(Logger::Warning, QStringLiteral("refused to answer a request from %1: not a sender the user "
                                         "talks with")
                              .arg(sender));
    return true;
}
