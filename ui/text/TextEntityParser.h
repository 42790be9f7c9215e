#pragma once

#include "text/EntityParseResult.h"
#include "text/TextEntity.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QVector>

#include <limits>

// Flags of parseTextEntities: links and e-mail addresses are always sought.
constexpr unsigned EntityFlagMentions = 0x08;
constexpr unsigned EntityFlagHashtags = 0x10;

// Finds links (with or without a protocol), e-mail addresses, hashtags and mentions in a
// plain text. Runs on the calling thread and keeps nothing between calls; the protocols and
// top-level domains come from DomainValidator, filled at start-up.
EntityParseResult parseTextEntities(const QString &text, unsigned flags);

// One parse of one text, on the caller's thread: the earliest candidate of the patterns wins
// and the search resumes at its end. Patterns are tried only where a match can start, a
// search whose earlier find still lies ahead is not repeated, and the link-end scan of a
// rejected candidate is not repeated over the same stretch, so the work grows linearly
// with the text.
class TextEntityParser
{
public:
    TextEntityParser(const QString &text, unsigned flags);

    void collectInto(QVector<TextEntity> &entities);

private:
    // A pattern's first match from the offset: where the whole match starts (which keeps
    // it valid), where the piece starts and ends, and the protocol and last label of a host.
    struct Candidate {
        int matchStart = std::numeric_limits<int>::max();
        int start = std::numeric_limits<int>::max();
        int end = std::numeric_limits<int>::max();
        bool found = false;
        bool numeric = false;
        int protocolStart = 0;
        int protocolLength = 0;
        int labelStart = 0;
        int labelLength = 0;
    };
    enum Pattern { Domain, ExplicitProtocol, Hashtag, Mention, PatternCount };
    // Where a link-end scan puts the link's end, where it stopped, and the opening bracket
    // a mismatched closing one met (-1 for none).
    struct LinkScan {
        int end;
        int stop;
        int mismatch;
    };

    const Candidate &candidate(Pattern pattern);
    void findDomain(Candidate *found) const;
    void findExplicitProtocol(Candidate *found) const;
    void findAfterSeparator(const QRegularExpression &regex, QChar mark, Candidate *found) const;
    bool mayHoldLastLabel(int firstDot) const;
    bool mayStartAt(int start) const;
    int letterRunStart(int end) const;
    bool matchAt(const QRegularExpression &regex, int at, Pattern pattern, Candidate *found) const;
    bool isNumericHashtag(int start, int end) const;
    void append(QVector<TextEntity> &entities, TextEntityType type, int start, int end);
    // The entity a domain candidate makes, or an invalid one when it is rejected.
    TextEntity examineDomain(const Candidate &domain) const;
    QStringView lowerCase(int start, int length) const;
    int mailNameStart(int at) const;
    bool acceptsLinkEnd(int domainEnd, int *linkEnd) const;
    bool bracketEndsAtItsOpening(int opening) const;
    LinkScan scanLinkEnd(int from, bool untilOpeningCloses) const;
    int afterPunctuationRun(int p) const;

    const QString &m_text;
    // The text the patterns search: the text itself, or a copy with each lone surrogate
    // replaced when the text is not well-formed UTF-16.
    QString m_subject;
    const int m_length;
    const unsigned m_flags;
    int m_offset = 0;
    int m_pos = 0;
    Candidate m_candidates[PatternCount];
    bool m_searched[PatternCount] = {};
    // The last scan from an opening bracket after a host (see bracketEndsAtItsOpening).
    mutable int m_bracketScanStop = -1;
    mutable int m_bracketScanMismatch = -1;
    mutable QVarLengthArray<QChar, 32> m_lowerCase;
};
