#pragma once

#include <QDomDocument>
#include <QString>

// Turns stanza text that came from the server or a local store into a DOM tree for the
// stanza parser, without namespace processing (attributes keep qualified names such as
// "xml:lang"). The text is outside input: a document type declaration refuses it, so no
// entity of its own is ever defined or expanded; only XML's predefined entities and
// character references are replaced. Stateless; safe on any thread.
class StanzaTextReader
{
public:
    // True and `document` filled when the text is one well-formed element without a
    // document type declaration, nested no deeper than a stanza ever is; false,
    // `document` left empty, otherwise.
    static bool read(const QString &text, QDomDocument *document);
};
