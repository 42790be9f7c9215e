#include "text/TextEntityParser.h"

#include "text/DomainValidator.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <limits>

namespace {

constexpr int kLongestMailName = 256;
// The labels a host may have before its last one.
constexpr int kMostLabels = 10;
constexpr QChar kAt(u'@');
const QString kProtocolSeparator = QStringLiteral("://");

// Groups of the two domain patterns that the parse reads.
constexpr int kProtocolGroup = 1;
constexpr int kLastLabelGroup = 3;
// Groups of the hashtag and mention patterns: the character before and after the piece.
constexpr int kPrefixGroup = 1;
constexpr int kSuffixGroup = 2;

// The characters a hashtag or a mention may follow, as pattern class text.
const QString kSeparatorText = QStringLiteral(
    "\\s\\.,:;<>|'\"\\[\\]\\{\\}\\~\\!\\?\\%\\^\\(\\)\\-\\+=\\x10");
const QString kQuoteCharacters = QStringLiteral("\u00AB\u00BB\u201C\u201D\u2018\u2019\u2026");
const QString kExtraCharacters = QStringLiteral("`\\*/");

QString separatorCharacters(const QString &extra)
{
    return kSeparatorText + kQuoteCharacters + extra;
}

QString hashtagPattern()
{
    return QStringLiteral("(^|[") + separatorCharacters(kExtraCharacters)
        + QStringLiteral("])#[\\w]{2,64}([\\W]|$)");
}

QString mentionPattern()
{
    return QStringLiteral("(^|[") + separatorCharacters(kExtraCharacters)
        + QStringLiteral("])@[A-Za-z_0-9.]{1,32}([\\W]|$)");
}

QRegularExpression compileEntityRegex(const QString &pattern)
{
    QRegularExpression regex(pattern, QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    return regex;
}

// A pattern tried only at a chosen place: "\G" holds it to the search's start, which the
// compiled (JIT) form supports; anchoring by a match option would fall back to the slower
// interpreter.
QRegularExpression compileAnchoredEntityRegex(const QString &pattern)
{
    return compileEntityRegex(QStringLiteral("\\G(?:") + pattern + QLatin1Char(')'));
}

// Both domain patterns: an optional or required protocol, labels each followed by a full
// stop, the last label and a port. Group 1 is the protocol, 2 the host with its port, 3 the
// last label, 4 the port.
QString domainPattern(const QString &protocolQuantifier, const QString &labelCount)
{
    return QStringLiteral("(?<![\\w\\$\\-\\_%=\\.])(?:([a-zA-Z]+)://)") + protocolQuantifier
        + QStringLiteral("((?:[A-Za-z\u0410-\u042F\u0401\u0430-\u044F\u04510-9\\-\\_]+\\.){")
        + labelCount + QStringLiteral("}([A-Za-z\u0440\u0444\\-\\d]{2,22})(\\:\\d+)?)");
}

const QRegularExpression &domainRegex()
{
    static const QRegularExpression regex = compileAnchoredEntityRegex(
        domainPattern(QStringLiteral("?"), QStringLiteral("1,10")));
    return regex;
}

const QRegularExpression &explicitProtocolRegex()
{
    static const QRegularExpression regex = compileAnchoredEntityRegex(
        domainPattern(QString(), QStringLiteral("0,10")));
    return regex;
}

const QRegularExpression &hashtagRegex()
{
    static const QRegularExpression regex = compileAnchoredEntityRegex(hashtagPattern());
    return regex;
}

const QRegularExpression &numericHashtagRegex()
{
    static const QRegularExpression regex = compileEntityRegex(QStringLiteral("^#?\\d+$"));
    return regex;
}

const QRegularExpression &mentionRegex()
{
    static const QRegularExpression regex = compileAnchoredEntityRegex(mentionPattern());
    return regex;
}

bool isSpaceChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x2028 || u == 0x2029
        || u == 0xFFFC)
        return true;
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool isControlFormatChar(QChar c)
{
    const ushort u = c.unicode();
    return u == 0 || (u >= 0x2028 && u <= 0x202C) || (u >= 0xFE00 && u <= 0xFE0E)
        || (u >= 0x7F && u <= 0x9F && u != 0x9C);
}

bool isLineBreakChar(QChar c)
{
    return c.unicode() == 0x0A || c.unicode() == 0x9C;
}

// The marks, embeddings, overrides and isolates that change the order text shows in.
bool isBidiControl(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Ends a link: spaces, controls and format characters, and every surrogate, so that a
// character outside the Basic Multilingual Plane ends it too. A bidirectional control ends
// it as well: a link holding an override would open one address while it reads as another.
bool isLinkTerminator(QChar c)
{
    return isSpaceChar(c) || isControlFormatChar(c) || isLineBreakChar(c) || isBidiControl(c) || c.isSurrogate();
}

// Left out of a link when nothing but a terminator or the text's end follows it: sentence
// marks and the quotes a link is written between.
bool isLinkEndPunctuation(QChar c)
{
    switch (c.unicode()) {
    case '!': case '"': case '\'': case ',': case '.': case ':': case '?':
    case 0x00AB: case 0x00BB: case 0x2018: case 0x2019: case 0x201C: case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isOpeningBracket(QChar c)
{
    const ushort u = c.unicode();
    return u == '(' || u == '[' || u == '{' || u == '<';
}

// The opening bracket a closing one pairs with, or a null character for any other.
QChar openingOf(QChar c)
{
    switch (c.unicode()) {
    case ')': return QLatin1Char('(');
    case ']': return QLatin1Char('[');
    case '}': return QLatin1Char('{');
    case '>': return QLatin1Char('<');
    default: return QChar();
    }
}

bool isClosingBracket(QChar c)
{
    return !openingOf(c).isNull();
}

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiWordChar(QChar c)
{
    const ushort u = c.unicode();
    return isAsciiLetter(c) || (u >= '0' && u <= '9') || u == '_';
}

// A visible ASCII character a hashtag or a mention may not follow; other characters are
// left to the pattern.
bool isPrintableAsciiNonSeparator(QChar c)
{
    static const QString separators = QStringLiteral(".,:;<>|'\"[]{}~!?%^()-+=`*/");
    const ushort u = c.unicode();
    return u > 0x20 && u < 0x7F && !separators.contains(c);
}

// A visible ASCII character that cannot begin a host label.
bool isPrintableAsciiNonHostChar(QChar c)
{
    const ushort u = c.unicode();
    return u > 0x20 && u < 0x7F && !isAsciiWordChar(c) && u != '-';
}

// A character that may belong to a host's last label: Latin letters, the Russian "er" and "ef", "-"
// and digits of any script (any character outside the Basic Multilingual Plane may be one).
bool mayBeLastLabelChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return isAsciiLetter(c) || (u >= '0' && u <= '9') || u == '-';
    return u == 0x0440 || u == 0x0444 || c.isDigit() || c.isSurrogate();
}

// A character of a host's labels: Latin and Russian letters, digits, "-" and "_".
bool isHostChar(QChar c)
{
    const ushort u = c.unicode();
    return isAsciiWordChar(c) || u == '-' || (u >= 0x0410 && u <= 0x044F) || u == 0x0401
        || u == 0x0451;
}

bool isMailNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
        || u == '-' || u == '_' || u == '.';
}

// Whether every surrogate of the text stands in a pair; one pass without branches, so that
// the common case costs little.
bool isWellFormed(const QString &text)
{
    const ushort *units = text.utf16();
    const int length = text.size();
    if (length == 0)
        return true;
    unsigned broken = QChar::isLowSurrogate(units[0]) | QChar::isHighSurrogate(units[length - 1]);
    for (int i = 0; i + 1 < length; ++i)
        broken |= unsigned(QChar::isHighSurrogate(units[i])) ^ unsigned(QChar::isLowSurrogate(units[i + 1]));
    return broken == 0;
}

// The text with each unpaired surrogate replaced, so the patterns may skip their own
// well-formedness pass over the whole text at every search. Positions stay the same.
QString wellFormedCopy(const QString &text)
{
    if (isWellFormed(text))
        return text;
    QString copy = text;
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            copy[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

} // namespace

EntityParseResult parseTextEntities(const QString &text, unsigned flags)
{
    EntityParseResult result(text, {});
    result.collectEntities(flags);
    return result;
}

TextEntityParser::TextEntityParser(const QString &text, unsigned flags)
    : m_text(text), m_subject(wellFormedCopy(text)), m_length(text.size()), m_flags(flags)
{
}

void TextEntityParser::collectInto(QVector<TextEntity> &entities)
{
    while (m_pos < m_length) {
        const Candidate *domain = &candidate(Domain);
        const Candidate &explicitProtocol = candidate(ExplicitProtocol);
        const Candidate &hashtag = candidate(Hashtag);
        const Candidate &mention = candidate(Mention);
        if (!domain->found && !explicitProtocol.found && !hashtag.found && !mention.found)
            break;
        if (explicitProtocol.start < domain->start)
            domain = &explicitProtocol;
        if (mention.start < domain->start && mention.start < hashtag.start) {
            append(entities, TextEntityType::Mention, mention.start, mention.end);
        } else if (hashtag.start < domain->start) {
            if (hashtag.numeric)
                m_offset = m_pos = hashtag.end;
            else
                append(entities, TextEntityType::Hashtag, hashtag.start, hashtag.end);
        } else {
            const TextEntity entity = examineDomain(*domain);
            if (entity.isValid())
                append(entities, entity.type(), entity.offset(), entity.offset() + entity.length());
            else
                m_offset = domain->end;
        }
    }
}

// A pattern's first match from an earlier offset stays valid while it starts at or after
// the current offset: whether a pattern matches at a place does not depend on where the
// search began, so searching again would find the same match; and a pattern that found
// nothing finds nothing further on either.
const TextEntityParser::Candidate &TextEntityParser::candidate(Pattern pattern)
{
    Candidate &current = m_candidates[pattern];
    if (!m_searched[pattern] || (current.found && current.matchStart < m_offset)) {
        current = Candidate();
        switch (pattern) {
        case Domain:
            findDomain(&current);
            break;
        case ExplicitProtocol:
            findExplicitProtocol(&current);
            break;
        case Hashtag:
            if (m_flags & EntityFlagHashtags)
                findAfterSeparator(hashtagRegex(), QLatin1Char('#'), &current);
            break;
        case Mention:
            if (m_flags & EntityFlagMentions)
                findAfterSeparator(mentionRegex(), kAt, &current);
            break;
        case PatternCount:
            break;
        }
        m_searched[pattern] = true;
    }
    return current;
}

// The patterns are tried only where a match can start, which is what the search from the
// offset would find first: a domain's match holds a full stop, and starts where the run of
// host characters before its first full stop starts, or at the protocol before that run; an
// explicit protocol's starts at the letters before "://"; a hashtag's or mention's at the
// character before "#" or "@", or at the text's start. Anywhere else inside such a run the
// character before is a word character, which the patterns refuse to follow.
void TextEntityParser::findDomain(Candidate *found) const
{
    for (int dot = m_subject.indexOf(QLatin1Char('.'), m_offset); dot >= 0;
         dot = m_subject.indexOf(QLatin1Char('.'), dot + 1)) {
        // Another label or the last one must follow the full stop.
        if (dot + 1 >= m_length || isPrintableAsciiNonHostChar(m_subject.at(dot + 1)))
            continue;
        int hostStart = dot;
        while (hostStart > 0 && isHostChar(m_subject.at(hostStart - 1)))
            --hostStart;
        if (hostStart == dot)
            continue;
        int protocolStart = -1;
        const int separator = hostStart - kProtocolSeparator.size();
        if (separator > 0 && QStringView(m_subject).mid(separator, kProtocolSeparator.size())
                                 == kProtocolSeparator) {
            protocolStart = letterRunStart(separator);
            if (protocolStart == separator || !mayStartAt(protocolStart))
                protocolStart = -1;
        }
        const bool hostMayStart = mayStartAt(hostStart);
        if ((protocolStart < 0 && !hostMayStart) || !mayHoldLastLabel(dot))
            continue;
        if (protocolStart >= 0 && matchAt(domainRegex(), protocolStart, Domain, found))
            return;
        if (hostMayStart && matchAt(domainRegex(), hostStart, Domain, found))
            return;
    }
}

void TextEntityParser::findExplicitProtocol(Candidate *found) const
{
    for (int separator = m_subject.indexOf(QLatin1Char(':'), m_offset); separator >= 0;
         separator = m_subject.indexOf(QLatin1Char(':'), separator + 1)) {
        if (QStringView(m_subject).mid(separator, kProtocolSeparator.size()) != kProtocolSeparator)
            continue;
        const int protocolStart = letterRunStart(separator);
        if (protocolStart < separator && mayStartAt(protocolStart)
            && matchAt(explicitProtocolRegex(), protocolStart, ExplicitProtocol, found))
            return;
    }
}

void TextEntityParser::findAfterSeparator(const QRegularExpression &regex, QChar mark,
                                          Candidate *found) const
{
    const Pattern pattern = mark == kAt ? Mention : Hashtag;
    for (int at = m_subject.indexOf(mark, m_offset); at >= 0;
         at = m_subject.indexOf(mark, at + 1)) {
        const int start = at == 0 ? 0 : at - 1;
        if (start < m_offset || m_subject.at(start).isLowSurrogate()
            || (at > 0 && isPrintableAsciiNonSeparator(m_subject.at(start))))
            continue;
        if (matchAt(regex, start, pattern, found))
            return;
    }
}

// Whether some full stop of the host run from firstDot on, within the labels the domain
// pattern allows, is followed by two characters that may begin a last label. Characters
// outside ASCII count as possible unless they are plainly no digit of the Basic
// Multilingual Plane, so nothing the pattern could match is passed over.
bool TextEntityParser::mayHoldLastLabel(int firstDot) const
{
    int dot = firstDot;
    for (int labels = 0; labels <= kMostLabels && dot < m_length
         && m_subject.at(dot) == QLatin1Char('.');
         ++labels) {
        int next = dot + 1;
        while (next < m_length && next < dot + 3 && mayBeLastLabelChar(m_subject.at(next)))
            ++next;
        if (next == dot + 3)
            return true;
        next = dot + 1;
        while (next < m_length && isHostChar(m_subject.at(next)))
            ++next;
        dot = next;
    }
    return false;
}

// Whether a domain pattern could start at `start` on or after the offset: not right after a
// character its look-behind refuses (only the plain ASCII ones are judged here).
bool TextEntityParser::mayStartAt(int start) const
{
    if (start < m_offset)
        return false;
    if (start == 0)
        return true;
    const QChar before = m_subject.at(start - 1);
    return !isAsciiWordChar(before) && before != QLatin1Char('$') && before != QLatin1Char('-')
        && before != QLatin1Char('%') && before != QLatin1Char('=') && before != QLatin1Char('.');
}

int TextEntityParser::letterRunStart(int end) const
{
    int start = end;
    while (start > 0 && isAsciiLetter(m_subject.at(start - 1)))
        --start;
    return start;
}

// Tries the pattern at `at` and, on a match, fills the candidate with the places the parse
// needs, so no match object outlives the search.
bool TextEntityParser::matchAt(const QRegularExpression &regex, int at, Pattern pattern,
                               Candidate *found) const
{
    const QRegularExpressionMatch match = regex.match(
        m_subject, at, QRegularExpression::NormalMatch,
        QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch())
        return false;
    found->found = true;
    found->matchStart = found->start = match.capturedStart(0);
    found->end = match.capturedEnd(0);
    if (pattern == Domain || pattern == ExplicitProtocol) {
        found->protocolStart = match.capturedStart(kProtocolGroup);
        found->protocolLength = qMax(0, match.capturedLength(kProtocolGroup));
        found->labelStart = match.capturedStart(kLastLabelGroup);
        found->labelLength = match.capturedLength(kLastLabelGroup);
        return true;
    }
    // The separator before and the character after belong to the pattern, not the piece.
    // The character after may be a surrogate pair: the piece ends where it starts.
    if (match.capturedLength(kPrefixGroup) > 0)
        ++found->start;
    if (match.capturedLength(kSuffixGroup) > 0)
        found->end = match.capturedStart(kSuffixGroup);
    if (pattern == Hashtag)
        found->numeric = isNumericHashtag(found->start, found->end);
    return true;
}

// Whether the body of the hashtag from start to end is digits only. Plain ASCII settles it
// at once; other characters are left to the pattern, which knows every script's digits.
bool TextEntityParser::isNumericHashtag(int start, int end) const
{
    bool plain = true;
    for (int i = start + 1; i < end; ++i) {
        const ushort u = m_subject.at(i).unicode();
        if (u < 0x80 && (u < '0' || u > '9'))
            return false;
        plain = plain && u < 0x80;
    }
    if (plain)
        return true;
    return numericHashtagRegex()
        .match(m_subject.midRef(start + 1, end - start - 1), 0, QRegularExpression::NormalMatch,
               QRegularExpression::DontCheckSubjectStringMatchOption)
        .hasMatch();
}

void TextEntityParser::append(QVector<TextEntity> &entities, TextEntityType type, int start,
                              int end)
{
    entities.append(TextEntity(type, start, end - start));
    m_offset = m_pos = end;
}

TextEntity TextEntityParser::examineDomain(const Candidate &domain) const
{
    const DomainValidator &validator = *DomainValidator::instance();
    if (domain.protocolLength > 0) {
        if (!validator.isKnownProtocol(lowerCase(domain.protocolStart, domain.protocolLength)))
            return TextEntity();
    } else {
        const bool known = validator.isKnownTopLevelDomain(
            lowerCase(domain.labelStart, domain.labelLength));
        const int at = domain.start - 1;
        if (domain.start >= m_pos + 2 && m_text.at(at) == kAt) {
            if (!known)
                return TextEntity();
            const int nameStart = mailNameStart(at);
            if (nameStart >= 0)
                return TextEntity(TextEntityType::Email, nameStart, domain.end - nameStart);
        } else if (!known) {
            return TextEntity();
        }
    }
    int end = domain.end;
    if (!acceptsLinkEnd(domain.end, &end))
        return TextEntity();
    return TextEntity(TextEntityType::Link, domain.start, end - domain.start);
}

// The protocol or label at start in small letters, kept in the parser's own buffer: both
// patterns allow only Latin and Russian letters, digits and "-" there.
QStringView TextEntityParser::lowerCase(int start, int length) const
{
    m_lowerCase.resize(length);
    for (int i = 0; i < length; ++i)
        m_lowerCase[i] = m_text.at(start + i).toLower();
    return QStringView(m_lowerCase.constData(), length);
}

// Where the local part before the "@" at `at` starts: the longest run of up to 256 name
// characters that ends at it and starts no earlier than the last entity's end; -1 when the
// character before the "@" is no name character. Looks at no more than 256 characters.
int TextEntityParser::mailNameStart(int at) const
{
    const int lowest = qMax(m_pos, at - kLongestMailName);
    int start = at;
    while (start > lowest && isMailNameChar(m_text.at(start - 1)))
        --start;
    return start < at ? start : -1;
}

// Whether a link whose host ends at domainEnd is accepted, and where it ends: accepted when
// its end is the host's end, or when "/" or "?" follows the host. Only the last case needs
// the whole link-end scan; the others are decided by what follows the host.
bool TextEntityParser::acceptsLinkEnd(int domainEnd, int *end) const
{
    *end = domainEnd;
    if (domainEnd >= m_length)
        return true;
    const QChar c = m_text.at(domainEnd);
    if (c == QLatin1Char('/') || c == QLatin1Char('?')) {
        *end = scanLinkEnd(domainEnd, false).end;
        return true;
    }
    if (isLinkTerminator(c) || isClosingBracket(c))
        return true;
    if (isLinkEndPunctuation(c)) {
        const int next = afterPunctuationRun(domainEnd);
        return next >= m_length || isLinkTerminator(m_text.at(next));
    }
    if (isOpeningBracket(c))
        return bracketEndsAtItsOpening(domainEnd);
    return false;
}

// Whether the link-end scan from an opening bracket right after a host would end at that
// bracket: only when a closing bracket of another kind meets it before anything else stops
// the scan. A scan remembers where it stopped; any later opening bracket before that point
// is decided from it, since the scan from there would meet the same brackets: it ends at
// itself only if it is the one the mismatch met.
bool TextEntityParser::bracketEndsAtItsOpening(int opening) const
{
    if (opening < m_bracketScanStop)
        return opening == m_bracketScanMismatch;
    const LinkScan scan = scanLinkEnd(opening, true);
    m_bracketScanStop = scan.stop;
    m_bracketScanMismatch = scan.mismatch;
    return scan.mismatch == opening;
}

// The link-end scan from `from`: terminators and the text's end stop it, a run of end
// punctuation stays only when more link follows, and brackets must pair up. With
// untilOpeningCloses, `from` holds an opening bracket and the scan also stops once a
// bracket of its kind closes it.
TextEntityParser::LinkScan TextEntityParser::scanLinkEnd(int from, bool untilOpeningCloses) const
{
    QVarLengthArray<int, 16> openings;
    for (int p = from;; ++p) {
        if (p >= m_length)
            return {p, p, -1};
        QChar c = m_text.at(p);
        if (isLinkTerminator(c))
            return {p, p, -1};
        if (isLinkEndPunctuation(c)) {
            const int next = afterPunctuationRun(p);
            if (next >= m_length || isLinkTerminator(m_text.at(next)))
                return {p, p, -1};
            p = next;
            c = m_text.at(p);
        }
        if (isOpeningBracket(c)) {
            openings.append(p);
        } else if (isClosingBracket(c)) {
            if (openings.isEmpty())
                return {p, p, -1};
            const int opening = openings.last();
            openings.removeLast();
            if (m_text.at(opening) != openingOf(c))
                return {opening, p, opening};
            if (untilOpeningCloses && openings.isEmpty())
                return {p, p, -1};
        }
    }
}

int TextEntityParser::afterPunctuationRun(int p) const
{
    while (p < m_length && isLinkEndPunctuation(m_text.at(p)))
        ++p;
    return p;
}
