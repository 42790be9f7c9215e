#include "xmpp/InboundStreamTap.h"

#include "platform/Logger.h"

#include <QTextCodec>

namespace {

// The stream's root is depth 1; its children are the stream's elements.
constexpr int kElementDepth = 2;

const QString kSaslNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
const QString kSaslSuccess = QStringLiteral("success");

} // namespace

InboundStreamTap::InboundStreamTap()
{
    restart();
}

InboundStreamTap::~InboundStreamTap() = default;

void InboundStreamTap::restart()
{
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_reader.clear();
    m_fedBefore = 0;
    m_depth = 0;
    m_current = QDomElement();
    m_failed = false;
}

QVector<QDomElement> InboundStreamTap::read(const QByteArray &bytes)
{
    QVector<QDomElement> elements;
    if (!m_failed)
        feed(m_decoder->toUnicode(bytes), elements);
    return elements;
}

void InboundStreamTap::feed(const QString &text, QVector<QDomElement> &elements)
{
    m_reader.addData(text);
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++m_depth == kElementDepth) {
                m_current = m_document.createElementNS(m_reader.namespaceUri().toString(),
                                                       m_reader.qualifiedName().toString());
                const QXmlStreamAttributes attributes = m_reader.attributes();
                for (const QXmlStreamAttribute &attribute : attributes)
                    m_current.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const bool streamEnds = m_depth == kElementDepth - 1;
            const bool elementEnds = m_depth-- == kElementDepth;
            if (elementEnds)
                elements << m_current;
            // A new stream follows the SASL success and the end of a stream, each with its
            // own header: the rest of the text belongs to it.
            if (streamEnds || (elementEnds && m_current.localName() == kSaslSuccess
                               && m_current.namespaceURI() == kSaslNamespace)) {
                const QString rest = text.mid(int(m_reader.characterOffset() - m_fedBefore));
                m_reader.clear();
                m_fedBefore = 0;
                m_depth = 0;
                feed(rest, elements);
                return;
            }
        }
    }
    if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        KLOG(Logger::Warning, QStringLiteral("InboundStreamTap::feed | the stream is not well-formed: ")
                                  + m_reader.errorString());
        m_failed = true;
        return;
    }
    m_fedBefore += text.size();
}
