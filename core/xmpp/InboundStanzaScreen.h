#pragma once

#include <QString>

// Looks at the server's stream as plain characters before any XML parser does, and holds
// each top-level element (a stanza, for the most part) until it is whole: a stanza that
// carries more than any of the service's ever does (nesting, attributes on one element,
// characters in one start tag, elements in the stanza, keyed bodies) is refused whole,
// since the parsers behind it recurse by depth and take time that grows with the square of
// the other counts. Keeps no tree and
// no recursion: one pass over each character. Owned by the stream reader
// (`InboundStreamTap`); core thread.
class InboundStanzaScreen
{
public:
    // The deepest nesting of a top-level element (the element itself is level 1); the
    // service's stanzas stay far shallower, and the XMPP library reads a tree by recursion.
    static constexpr int MaxDepth = 32;
    // The most attributes one element may carry (namespace declarations included).
    static constexpr int MaxAttributes = 64;
    // The most characters one start tag may hold, from its "<" to its ">".
    static constexpr int MaxStartTagCharacters = 16 * 1024;
    // The most elements one top-level element may hold below itself, at any depth.
    static constexpr int MaxElements = 10000;
    // The most "body" children one top-level element may have (a record carries each of its
    // keys as a body of its own).
    static constexpr int MaxBodies = 256;

    // One stretch of the stream, in order.
    struct Stretch {
        // The text to read on: a whole top-level element, or text between them (the
        // stream's header and end, whitespace). Empty for a refused element.
        QString text;
        bool refused = false;
        // Of a refused element: its name as written, its "from" attribute (its entities
        // resolved), and which bound it passed.
        QString name;
        QString from;
        QString reason;
    };

    // Forgets the stream so far.
    void restart();
    // A new stream starts right after the stretch handed on last (after a SASL success),
    // outside any element.
    void startNewStream();
    void append(const QString &text);
    // The next stretch that is ready; false when the text so far completes none.
    bool next(Stretch *stretch);

private:
    enum class Lexis { Text, StartTag, EndTag, Comment, CharacterData, Instruction, Declaration };

    // Reads on from `m_scanned`; true when the current top-level element ends there, false
    // when the text runs out or a top-level element starts after text still to hand on.
    bool scan();
    // The markup at `at` ("<" there): which, or false when more text is needed to tell.
    bool beginMarkup(int at);
    // Reads a start tag's characters from `m_scanned`; true once its ">" was read.
    bool scanStartTag();
    void startTagEnded(bool empty);
    void refuse(const QString &reason);
    // The characters that end markup of the kind, which holds no element.
    static const QString &closingOf(Lexis lexis);
    bool skipTo(const QString &terminator);
    void compact();
    static QString decoded(const QString &attributeValue);

    QString m_text;
    // Characters of `m_text` already handed on or dropped, and read so far.
    int m_consumed = 0;
    int m_scanned = 0;
    int m_depth = 0;
    Lexis m_lexis = Lexis::Text;
    // Where the current markup began.
    int m_markupStart = -1;
    // Inside a top-level element, where it began, and whether it has just ended.
    bool m_inElement = false;
    int m_elementStart = -1;
    bool m_elementEnded = false;
    // The current start tag: its name's end, its attributes so far, the quote it is inside
    // (null outside one), where the current attribute name and value began, and whether the
    // value is the top-level element's "from".
    int m_nameEnd = -1;
    int m_attributes = 0;
    QChar m_quote;
    int m_attributeNameStart = -1;
    int m_valueStart = -1;
    bool m_valueIsFrom = false;
    bool m_lastWasSlash = false;
    // The start tag is the top-level element's own.
    bool m_tagIsTop = false;
    // The current top-level element: its name and sender, its elements and bodies so far,
    // and why it is refused (empty while it is not).
    QString m_elementName;
    QString m_elementFrom;
    int m_elements = 0;
    int m_bodies = 0;
    QString m_refusal;
};
