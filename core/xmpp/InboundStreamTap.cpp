#include "xmpp/InboundStreamTap.h"

#include "platform/Logger.h"

#include <QTextCodec>

namespace {

// The stream's root is depth 1; its children are the stream's elements.
constexpr int kStreamDepth = 1;
constexpr int kElementDepth = 2;
// The reader's depth inside the deepest element still handed on.
constexpr int kDeepestHandedOn = kStreamDepth + InboundStreamTap::MaxElementDepth;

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
    m_pending.clear();
    m_pendingStart = 0;
    m_taken = 0;
    m_depth = 0;
    m_current = QDomElement();
    m_tooDeep = false;
    m_failed = false;
}

QVector<InboundStreamTap::Piece> InboundStreamTap::read(const QByteArray &bytes)
{
    QVector<Piece> pieces;
    if (!m_failed)
        feed(m_decoder->toUnicode(bytes), pieces);
    return pieces;
}

qint64 InboundStreamTap::position() const
{
    return m_reader.characterOffset();
}

int InboundStreamTap::readUpTo() const
{
    return int(position() - m_pendingStart);
}

void InboundStreamTap::release(QVector<Piece> &pieces, const QDomElement &element)
{
    pieces.append({m_pending.mid(m_taken, readUpTo() - m_taken), element, false});
    m_taken = readUpTo();
}

void InboundStreamTap::dropRead()
{
    m_taken = readUpTo();
}

void InboundStreamTap::forgetTaken()
{
    m_pending.remove(0, m_taken);
    m_pendingStart += m_taken;
    m_taken = 0;
}

QDomElement InboundStreamTap::shallowCopy()
{
    QDomElement copy = m_document.createElementNS(m_reader.namespaceUri().toString(),
                                                  m_reader.qualifiedName().toString());
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes)
        copy.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    return copy;
}

void InboundStreamTap::feed(const QString &text, QVector<Piece> &pieces)
{
    m_pending += text;
    m_reader.addData(text);
    // A new stream follows the SASL success and the end of a stream, each with its own
    // header: the rest of the text belongs to it.
    while (readTokens(pieces)) {
        forgetTaken();
        m_reader.clear();
        m_pendingStart = 0;
        m_depth = 0;
        m_reader.addData(m_pending);
    }
    forgetTaken();
    if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        KLOG(Logger::Warning, QStringLiteral("the stream is not well-formed: ")
                                  + m_reader.errorString());
        m_failed = true;
    }
}

bool InboundStreamTap::readTokens(QVector<Piece> &pieces)
{
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++m_depth;
            if (m_depth == kStreamDepth) {
                // The stream's header goes on at once: the library starts the stream by it.
                release(pieces, QDomElement());
            } else if (m_depth == kElementDepth) {
                m_current = shallowCopy();
                m_tooDeep = false;
            } else if (m_depth > kDeepestHandedOn && !m_tooDeep) {
                m_tooDeep = true;
                KLOG(Logger::Warning, QStringLiteral("a <%1> from %2 nests deeper than %3 levels: "
                                                     "left out")
                                          .arg(m_current.tagName(), m_current.attribute(QStringLiteral("from")))
                                          .arg(MaxElementDepth));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const bool streamEnds = m_depth == kStreamDepth;
            const bool elementEnds = m_depth-- == kElementDepth;
            if (elementEnds && m_tooDeep) {
                dropRead();
                pieces.append({QString(), m_current, true});
                m_tooDeep = false;
            } else if (elementEnds || streamEnds) {
                release(pieces, elementEnds ? m_current : QDomElement());
            }
            if (streamEnds || (elementEnds && m_current.localName() == kSaslSuccess
                               && m_current.namespaceURI() == kSaslNamespace))
                return true;
        }
        // Inside an element left out nothing waits: its text goes as it is read.
        if (m_tooDeep)
            dropRead();
    }
    return false;
}
