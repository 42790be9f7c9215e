#include "model/message/StanzaTextReader.h"

#include <QXmlStreamReader>

namespace {

// A message stanza nests a few levels (message, body, an extension's children). Building
// a far deeper tree costs time that grows with the square of the depth, so one stored text
// could stall the core thread; such text is no stanza and is refused.
constexpr int MaxDepth = 32;

// Builds the tree from the reader's tokens; false at the first token a stanza may not
// hold or at a syntax error.
bool buildTree(QXmlStreamReader &reader, QDomDocument &document)
{
    // The open element; null at the top level, where the root goes into the document.
    QDomElement current;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth)
                return false;
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            if (current.isNull())
                document.appendChild(element);
            else
                current.appendChild(element);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            current = current.parentNode().toElement();
            break;
        case QXmlStreamReader::Characters:
            if (!current.isNull())
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        default:
            // Declaration, comments and processing instructions carry nothing for a stanza.
            break;
        }
    }
    return !reader.hasError();
}

} // namespace

bool StanzaTextReader::read(const QString &text, QDomDocument *document)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QDomDocument built;
    if (!buildTree(reader, built) || built.documentElement().isNull())
        return false;
    *document = built;
    return true;
}
