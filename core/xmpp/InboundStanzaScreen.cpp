/*
 * Splits XML that arrives in arbitrary pieces into stretches the caller can take one by one: text
 * between top-level elements, whole elements, or a refusal for an element that breaks a limit. The
 * caller appends text and calls next() until it returns false. scan() walks a small state machine
 * whose position, depth and counters live in members, so a tag cut between two pieces goes on
 * where it stopped. Positions index m_text, and compact() shifts them together when it removes the
 * used front.
 */
#include "xmpp/InboundStanzaScreen.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The stream's root is depth 1 once its start tag was read; its children are the stream's
// elements.
constexpr int kStreamDepth = 1;
// The depth inside a top-level element at which its own children start.
constexpr int kChildDepth = kStreamDepth + 1;
// A refused element is named in a warning: never at any length.
constexpr int kLongestNameShown = 64;
constexpr int kLongestSenderShown = 3072;

const QString kFromAttribute = QStringLiteral("from");
const QString kBodyElement = QStringLiteral("body");
const QString kCommentOpen = QStringLiteral("<!--");
const QString kCommentClose = QStringLiteral("-->");
const QString kCharacterDataOpen = QStringLiteral("<![CDATA[");
const QString kCharacterDataClose = QStringLiteral("]]>");
const QString kInstructionClose = QStringLiteral("?>");
const QString kMarkupClose = QStringLiteral(">");

} // namespace

// Drops the unread text as well, unlike startNewStream().
void InboundStanzaScreen::restart()
{
    *this = InboundStanzaScreen();
}

// Keeps unread text and the scan position; at depth 0 the next start tag is taken as the stream's
// root, not as a top-level element.
void InboundStanzaScreen::startNewStream()
{
    m_depth = 0;
}

void InboundStanzaScreen::append(const QString &text)
{
    m_text += text;
}

bool InboundStanzaScreen::next(Stretch *stretch)
{
    *stretch = Stretch();
    const int before = m_consumed;
    if (scan()) {
        if (m_refusal.isEmpty()) {
            stretch->text = m_text.mid(m_elementStart, m_scanned - m_elementStart);
        } else {
            // The element's text is left out: compact() may have removed part of it already.
            stretch->refused = true;
            stretch->name = m_elementName;
            stretch->from = m_elementFrom;
            stretch->reason = m_refusal;
        }
        m_consumed = m_scanned;
        m_inElement = false;
        m_elementEnded = false;
        return true;
    }
    // The text between elements goes on as far as it is read, short of markup not whole yet.
    const int upTo = m_inElement ? m_elementStart : (m_lexis == Lexis::Text ? m_scanned : m_markupStart);
    // While an element is open, upTo is its start, so none of its text goes out before its end is
    // read and its limits are checked.
    if (upTo > before) {
        stretch->text = m_text.mid(before, upTo - before);
        m_consumed = upTo;
        return true;
    }
    compact();
    return false;
}

// True when a top-level element has just ended; false when more text is needed or when text before
// an element must go out first.
bool InboundStanzaScreen::scan()
{
    while (m_scanned < m_text.size()) {
        switch (m_lexis) {
        case Lexis::Text: {
            const int open = m_text.indexOf(QLatin1Char('<'), m_scanned);
            if (open < 0) {
                m_scanned = m_text.size();
                return false;
            }
            // Stays on the bracket, so when beginMarkup() needs more characters the next call
            // tries again from the same place.
            m_scanned = open;
            if (!beginMarkup(open))
                return false;
            if (m_lexis == Lexis::StartTag && m_depth == kStreamDepth) {
                m_inElement = true;
                m_elementStart = open;
                m_elementName.clear();
                m_elementFrom.clear();
                m_elements = 0;
                m_bodies = 0;
                m_refusal.clear();
                // The text before the element goes on first.
                if (open > m_consumed)
                    return false;
            }
            break;
        }
        case Lexis::StartTag:
            if (!scanStartTag())
                return false;
            if (m_elementEnded)
                return true;
            break;
        case Lexis::EndTag:
            if (!skipTo(kMarkupClose))
                return false;
            // End tags are counted, not compared by name. For a message holding one body the depth
            // goes 1, 2, 3, 2, 1, and the return to 1 ends the element.
            m_depth = std::max(0, m_depth - 1);
            if (m_inElement && m_depth == kStreamDepth) {
                m_elementEnded = true;
                return true;
            }
            break;
        case Lexis::Comment:
        case Lexis::CharacterData:
        case Lexis::Instruction:
        case Lexis::Declaration:
            // Markup that holds no element: read on to its end.
            if (!skipTo(closingOf(m_lexis)))
                return false;
            break;
        }
    }
    return false;
}

bool InboundStanzaScreen::beginMarkup(int at)
{
    if (at + 1 >= m_text.size())
        return false;
    const QChar kind = m_text.at(at + 1);
    m_markupStart = at;
    if (kind == QLatin1Char('/')) {
        m_lexis = Lexis::EndTag;
        m_scanned = at + 2;
    } else if (kind == QLatin1Char('?')) {
        m_lexis = Lexis::Instruction;
        m_scanned = at + 2;
    } else if (kind == QLatin1Char('!')) {
        // Nine characters at most, the length of the longer opening. A single hyphen after the
        // exclamation mark may still become a comment and waits; a D fits neither opening and
        // makes a declaration.
        const QStringRef opening = m_text.midRef(at, kCharacterDataOpen.size());
        if (opening.startsWith(kCommentOpen)) {
            m_lexis = Lexis::Comment;
            m_scanned = at + kCommentOpen.size();
        } else if (opening.startsWith(kCharacterDataOpen)) {
            m_lexis = Lexis::CharacterData;
            m_scanned = at + kCharacterDataOpen.size();
        } else if (kCharacterDataOpen.startsWith(opening) || kCommentOpen.startsWith(opening)) {
            // Which of them it is shows with the next characters.
            return false;
        } else {
            m_lexis = Lexis::Declaration;
            m_scanned = at + 2;
        }
    } else {
        m_lexis = Lexis::StartTag;
        m_scanned = at + 1;
        // -1 means not found yet, and compact() leaves such positions alone.
        m_nameEnd = -1;
        m_attributes = 0;
        m_quote = QChar();
        m_attributeNameStart = -1;
        m_valueStart = -1;
        m_valueIsFrom = false;
        m_lastWasSlash = false;
        m_tagIsTop = m_depth == kStreamDepth;
    }
    return true;
}

bool InboundStanzaScreen::scanStartTag()
{
    // The stream's own header is the server's, and read as it stands.
    const bool bounded = m_inElement;
    for (; m_scanned < m_text.size(); ++m_scanned) {
        const QChar c = m_text.at(m_scanned);
        // After the first refusal the limits are no longer tested, but reading goes on, since the
        // element's end must still be found.
        if (bounded && m_refusal.isEmpty() && m_scanned - m_markupStart >= MaxStartTagCharacters)
            refuse(QStringLiteral("a start tag of more than %1 characters").arg(MaxStartTagCharacters));
        // Inside quotes just the same quote character matters, so a bracket, slash or equals sign
        // in a value does not affect the tag.
        if (!m_quote.isNull()) {
            if (c == m_quote) {
                m_quote = QChar();
                if (m_valueIsFrom && m_elementFrom.isEmpty())
                    m_elementFrom = decoded(m_text.mid(m_valueStart, std::min(m_scanned - m_valueStart,
                                                                              kLongestSenderShown)));
                m_valueIsFrom = false;
            }
            continue;
        }
        if (c == QLatin1Char('>')) {
            if (m_nameEnd < 0)
                m_nameEnd = m_scanned;
            ++m_scanned;
            m_lexis = Lexis::Text;
            startTagEnded(m_lastWasSlash);
            return true;
        }
        if (c.isSpace() || c == QLatin1Char('/')) {
            if (m_nameEnd < 0)
                m_nameEnd = m_scanned;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            m_quote = c;
            m_valueStart = m_scanned + 1;
        } else if (c == QLatin1Char('=')) {
            // Outside quotes each attribute has one equals sign, so counting these counts the
            // attributes.
            ++m_attributes;
            if (bounded && m_refusal.isEmpty() && m_attributes > MaxAttributes)
                refuse(QStringLiteral("more than %1 attributes on one element").arg(MaxAttributes));
            // trimmed() allows for spaces between the name and the equals sign.
            m_valueIsFrom = m_tagIsTop && m_attributeNameStart >= 0
                && m_text.midRef(m_attributeNameStart, m_scanned - m_attributeNameStart).trimmed() == kFromAttribute;
            m_attributeNameStart = -1;
        } else if (m_nameEnd >= 0 && m_attributeNameStart < 0) {
            m_attributeNameStart = m_scanned;
        }
        // An opening quote clears the mark, so a value ending in a slash does not make the tag
        // look empty.
        if (!c.isSpace())
            m_lastWasSlash = c == QLatin1Char('/');
    }
    return false;
}

void InboundStanzaScreen::startTagEnded(bool empty)
{
    const QString name = m_text.mid(m_markupStart + 1, std::min(m_nameEnd - m_markupStart - 1, kLongestNameShown));
    if (m_tagIsTop) {
        m_elementName = name;
    } else if (m_inElement && m_refusal.isEmpty()) {
        // m_depth is not raised yet: a direct child is read at depth 2, and 2 - 1 + 1 makes it
        // level 2, the top element being level 1.
        if (m_depth - kStreamDepth + 1 > MaxDepth)
            refuse(QStringLiteral("nested deeper than %1 levels").arg(MaxDepth));
        else if (++m_elements > MaxElements)
            refuse(QStringLiteral("more than %1 elements in one stanza").arg(MaxElements));
        else if (m_depth == kChildDepth && name == kBodyElement && ++m_bodies > MaxBodies)
            refuse(QStringLiteral("more than %1 bodies in one stanza").arg(MaxBodies));
    }
    if (!empty)
        ++m_depth;
    else if (m_tagIsTop)
        m_elementEnded = true;
}

void InboundStanzaScreen::refuse(const QString &reason)
{
    m_refusal = reason;
}

const QString &InboundStanzaScreen::closingOf(Lexis lexis)
{
    switch (lexis) {
    case Lexis::Comment:
        return kCommentClose;
    case Lexis::CharacterData:
        return kCharacterDataClose;
    case Lexis::Instruction:
        return kInstructionClose;
    default:
        return kMarkupClose;
    }
}

bool InboundStanzaScreen::skipTo(const QString &terminator)
{
    const int found = m_text.indexOf(terminator, m_scanned);
    // For a three-character terminator in 100 characters the search resumes at 98, keeping the
    // last two. The max() keeps it from going back into the opening, whose hyphens could otherwise
    // pass for part of a comment's end.
    if (found < 0) {
        // A terminator split between readings is found from its first character next time.
        m_scanned = std::max(m_scanned, m_text.size() - int(terminator.size()) + 1);
        return false;
    }
    m_scanned = found + terminator.size();
    m_lexis = Lexis::Text;
    return true;
}

void InboundStanzaScreen::compact()
{
    // What is read of a refused element is not needed again: only the markup being read.
    if (m_inElement && !m_refusal.isEmpty())
        m_consumed = std::max(m_consumed, m_lexis == Lexis::Text ? m_scanned : m_markupStart);
    const int cut = m_consumed;
    if (cut == 0)
        return;
    m_text.remove(0, cut);
    // Each member that indexes m_text must be in this list, or it points at the wrong character
    // after a cut.
    for (int *position : {&m_consumed, &m_scanned, &m_markupStart, &m_elementStart, &m_nameEnd,
                          &m_attributeNameStart, &m_valueStart}) {
        if (*position >= 0)
            *position -= cut;
    }
}

QString InboundStanzaScreen::decoded(const QString &attributeValue)
{
    QString quoted = attributeValue;
    // The value is wrapped in single quotes below, and one taken from double quotes may hold
    // apostrophes.
    quoted.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    QXmlStreamReader reader(QStringLiteral("<a v='%1'/>").arg(quoted));
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    // A value cut in the middle of an entity makes the reader fail, and is then returned as it
    // stands.
    return reader.hasError() ? attributeValue : reader.attributes().value(QStringLiteral("v")).toString();
}
