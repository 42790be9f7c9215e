/*
 * Turns incoming bytes into text, lets the screen cut that into stretches, and runs each stretch
 * that passes through a pull parser to learn where the stream's header, its elements and its end
 * stop. The parser's character offset is used to cut the pieces out of the pending text itself, so
 * they keep the characters as they were decoded. Pending text, its start offset and the taken
 * count must therefore move together. Text that is not well-formed stops all reading until a
 * restart.
 */
#include "xmpp/InboundStreamTap.h"

#include "platform/Logger.h"

#include <QTextCodec>

namespace {

// The stream's root is depth 1; its children are the stream's elements.
constexpr int kStreamDepth = 1;
constexpr int kElementDepth = 2;

const QString kSaslNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
const QString kSaslSuccess = QStringLiteral("success");
const QString kFromAttribute = QStringLiteral("from");

} // namespace

InboundStreamTap::InboundStreamTap()
{
    restart();
}

InboundStreamTap::~InboundStreamTap() = default;

void InboundStreamTap::restart()
{
    // The decoder keeps the bytes of a character split between two reads; a fresh one drops such a
    // remainder of the old stream.
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_screen.restart();
    m_reader.clear();
    m_pending.clear();
    m_pendingStart = 0;
    m_taken = 0;
    m_depth = 0;
    m_current = QDomElement();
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
    // With the pending text starting at offset 100 and the reader at 140, the index is 40.
    return int(position() - m_pendingStart);
}

void InboundStreamTap::release(QVector<Piece> &pieces, const QDomElement &element)
{
    pieces.append({m_pending.mid(m_taken, readUpTo() - m_taken), element, false, QString()});
    m_taken = readUpTo();
}

void InboundStreamTap::forgetTaken()
{
    // The start moves by as much as is cut off, so `readUpTo` still names the same character
    // afterwards.
    m_pending.remove(0, m_taken);
    m_pendingStart += m_taken;
    m_taken = 0;
}

QDomElement InboundStreamTap::shallowCopy()
{
    // Works only while the reader stands on the start tag, since its name and attributes are gone
    // at the next token.
    QDomElement copy = m_document.createElementNS(m_reader.namespaceUri().toString(),
                                                  m_reader.qualifiedName().toString());
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes)
        copy.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
    return copy;
}

void InboundStreamTap::feed(const QString &text, QVector<Piece> &pieces)
{
    m_screen.append(text);
    InboundStanzaScreen::Stretch stretch;
    // Stretches are fetched one at a time, because reading one can fail or tell the screen that a
    // new stream starts.
    while (!m_failed && m_screen.next(&stretch)) {
        if (stretch.refused)
            pieces.append({QString(), refusedElement(stretch), true, stretch.reason});
        else
            readScreened(stretch.text, pieces);
    }
}

QDomElement InboundStreamTap::refusedElement(const InboundStanzaScreen::Stretch &stretch)
{
    // The element has no namespace, as the screen reports just the name as written.
    QDomElement element = m_document.createElement(stretch.name);
    if (!stretch.from.isEmpty())
        element.setAttribute(kFromAttribute, stretch.from);
    return element;
}

void InboundStreamTap::readScreened(const QString &text, QVector<Piece> &pieces)
{
    m_pending += text;
    m_reader.addData(text);
    // A new stream follows the SASL success and the end of a stream, each with its own
    // header: the rest of the text belongs to it.
    while (readTokens(pieces)) {
        forgetTaken();
        m_reader.clear();
        // A cleared reader counts its offsets from 0 again.
        m_pendingStart = 0;
        m_depth = 0;
        m_reader.addData(m_pending);
    }
    forgetTaken();
    // A premature end only means that the text so far is used up; the reader goes on once more is
    // added.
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
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const bool streamEnds = m_depth == kStreamDepth;
            // Compares the depth before lowering it: a closing tag at depth 2 ends an element and
            // leaves 1, while deeper ones release nothing.
            const bool elementEnds = m_depth-- == kElementDepth;
            if (elementEnds || streamEnds) {
                release(pieces, elementEnds ? m_current : QDomElement());
            }
            const bool saslSucceeded = elementEnds && m_current.localName() == kSaslSuccess
                && m_current.namespaceURI() == kSaslNamespace;
            // The screen has read no further than this element: the new stream's header
            // is the next it reads.
            if (saslSucceeded)
                m_screen.startNewStream();
            if (streamEnds || saslSucceeded)
                return true;
        }
    }
    return false;
}
