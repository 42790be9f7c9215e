/*
 * Finds links, e-mail addresses, mentions and hashtags by taking, in each pass, the earliest
 * candidate that the patterns give from the current offset. A mention is added at once and a
 * hashtag unless it is only digits, while a domain is checked with the validator and becomes an
 * e-mail address, a link or nothing. Two positions steer the loop: offset is where the next search
 * starts, and pos is the end of the last settled piece, from which the local part of an address
 * may still be taken.
 */
#include "EntityReference.h"

#include "text/DomainValidator.h"

#include <QRegularExpression>

namespace {

// The largest int, so that a pattern without a match sorts behind every real position when the
// candidates are compared.
constexpr int kNone = 2147483647;

QRegularExpression pattern(const QString &text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

const QString kPrefix = QStringLiteral(
    "(^|[\\s\\.,:;<>|'\"\\[\\]\\{\\}\\~\\!\\?\\%\\^\\(\\)\\-\\+=\\x10"
    "\u00AB\u00BB\u201C\u201D\u2018\u2019\u2026`\\*/])");
// Groups: 1 the protocol, 2 the host with its port, 3 the top-level name, 4 the port. The
// lookbehind does not list "@", so the domain of an e-mail address is still found as a candidate.
const QRegularExpression kDomain = pattern(QStringLiteral(
    "(?<![\\w\\$\\-\\_%=\\.])(?:([a-zA-Z]+)://)?"
    "((?:[A-Za-z\u0410-\u042F\u0401\u0430-\u044F\u04510-9\\-\\_]+\\.){1,10}"
    "([A-Za-z\u0440\u0444\\-\\d]{2,22})(\\:\\d+)?)"));
// Here the protocol is required but a dot is not, so a host such as localhost after a protocol
// matches this pattern and not kDomain.
const QRegularExpression kExplicit = pattern(QStringLiteral(
    "(?<![\\w\\$\\-\\_%=\\.])(?:([a-zA-Z]+)://)"
    "((?:[A-Za-z\u0410-\u042F\u0401\u0430-\u044F\u04510-9\\-\\_]+\\.){0,10}"
    "([A-Za-z\u0440\u0444\\-\\d]{2,22})(\\:\\d+)?)"));
// "$" of the local-part pattern means the end of the searched stretch only, not also the
// place before a final line feed as the pattern engine would read it.
const QRegularExpression kMailName = pattern(QStringLiteral("[a-zA-Z\\-_\\.0-9]{1,256}\\z"));
const QRegularExpression kHashtag = pattern(kPrefix + QStringLiteral("#[\\w]{2,64}([\\W]|$)"));
const QRegularExpression kNumeric = pattern(QStringLiteral("^#?\\d+$"));
const QRegularExpression kMention
    = pattern(kPrefix + QStringLiteral("@[A-Za-z_0-9.]{1,32}([\\W]|$)"));

struct Found {
    int start = kNone;
    int end = kNone;
    QRegularExpressionMatch match;
};

Found search(const QRegularExpression &regex, const QString &text, int offset, bool trim)
{
    Found found;
    // Matching with an offset instead of on a cut text lets ^ and the lookbehind see what stands
    // before the offset.
    found.match = regex.match(text, offset);
    if (!found.match.hasMatch())
        return found;
    found.start = found.match.capturedStart(0);
    found.end = found.match.capturedEnd(0);
    // The characters around a hashtag or mention are matched but are not part of it: in "x #ab,"
    // the match from 1 to 6 becomes 2 to 5. Leaving the last one out also lets it serve as the
    // prefix of the next hashtag.
    if (trim) {
        found.start += found.match.capturedLength(1) > 0 ? 1 : 0;
        if (found.match.capturedLength(2) > 0)
            found.end = found.match.capturedStart(2);
    }
    return found;
}

bool terminator(QChar c)
{
    const ushort u = c.unicode();
    const QChar::Category category = c.category();
    return u <= 0x20 || (u >= 0x7F && u <= 0xA0) || category == QChar::Separator_Space
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
        || (u >= 0x2028 && u <= 0x202E) || (u >= 0xFE00 && u <= 0xFE0E) || u == 0xFFFC
        || u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x2066 && u <= 0x2069) || c.isSurrogate();
}

bool punctuation(QChar c)
{
    return QStringLiteral("!\"',.:?\u00AB\u00BB\u2018\u2019\u201C\u201D").contains(c);
}

int scanEnd(const QString &text, int p)
{
    const QString opening = QStringLiteral("([{<");
    const QString closing = QStringLiteral(")]}>");
    QVector<int> stack;
    for (;;) {
        if (p >= text.size() || terminator(text.at(p)))
            return p;
        QChar c = text.at(p);
        if (punctuation(c)) {
            int q = p + 1;
            while (q < text.size() && punctuation(text.at(q)))
                ++q;
            if (q >= text.size() || terminator(text.at(q)))
                return p;
            p = q;
            // The unit after the punctuation may be a bracket, so it goes through the checks below
            // in the same pass.
            c = text.at(p);
        }
        if (opening.contains(c)) {
            stack.append(p);
        } else if (closing.contains(c)) {
            if (stack.isEmpty())
                return p;
            const int o = stack.takeLast();
            // When brackets do not pair, as in "/(a]", the link ends before the opening one.
            if (opening.indexOf(text.at(o)) != closing.indexOf(c))
                return o;
        }
        ++p;
    }
}

} // namespace

QVector<TextEntity> referenceEntities(const QString &text, unsigned flags)
{
    const DomainValidator &validator = *DomainValidator::instance();
    QVector<TextEntity> entities;
    int offset = 0, pos = 0;
    auto add = [&](TextEntityType type, int start, int end) {
        entities.append(TextEntity(type, start, end - start));
        offset = pos = end;
    };
    while (pos < text.size()) {
        Found d = search(kDomain, text, offset, false);
        const Found p = search(kExplicit, text, offset, false);
        const Found h = (flags & 0x10) ? search(kHashtag, text, offset, true) : Found();
        const Found m = (flags & 0x08) ? search(kMention, text, offset, true) : Found();
        if (d.start == kNone && p.start == kNone && h.start == kNone && m.start == kNone)
            break;
        if (p.start < d.start)
            d = p;
        if (m.start < d.start && m.start < h.start) {
            add(TextEntityType::Mention, m.start, m.end);
            continue;
        }
        if (h.start < d.start) {
            if (kNumeric.match(text.mid(h.start + 1, h.end - h.start - 1)).hasMatch())
                offset = pos = h.end;
            else
                add(TextEntityType::Hashtag, h.start, h.end);
            continue;
        }
        bool scan = false;
        const QString protocol = d.match.captured(1).toLower();
        if (!protocol.isEmpty()) {
            scan = validator.isKnownProtocol(protocol);
        } else {
            const bool known = validator.isKnownTopLevelDomain(d.match.captured(3).toLower());
            if (d.start >= pos + 2 && text.at(d.start - 1) == QLatin1Char('@')) {
                if (known) {
                    const QRegularExpressionMatch name
                        = kMailName.match(text.mid(pos, d.start - 1 - pos));
                    if (name.hasMatch()) {
                        add(TextEntityType::Email, pos + name.capturedStart(0), d.end);
                        continue;
                    }
                    scan = true;
                }
            } else {
                scan = known;
            }
        }
        if (scan) {
            const int e = scanEnd(text, d.end);
            // A link needs either nothing more to take in or a path or query next: with com known,
            // "example.com, hi" and "example.com/a" give links and "example.com#a" does not.
            if (e == d.end || (d.end < text.size()
                               && (text.at(d.end) == QLatin1Char('/')
                                   || text.at(d.end) == QLatin1Char('?')))) {
                add(TextEntityType::Link, d.start, e);
                continue;
            }
        }
        // Only offset moves. When a dotted local part such as ab.cdef before an "@" is itself
        // taken for a domain and fails, pos still stands before it, and the address found next
        // begins at its first letter.
        offset = d.end;
    }
    return entities;
}
