/*
 * Checks the text parser that finds links, e-mail addresses, hashtags and mentions, together with
 * the name lists behind it and the entity and result types it returns. Most checks turn a parse
 * result into one line of text and compare it with an expected line, so a row of test data is a
 * text, the flags and that line. Random texts are compared with a second, literal implementation,
 * and long repetitive ones are timed. The domain validator is a shared singleton and is
 * initialised once, before the first text is parsed. Offsets and lengths count UTF-16 units
 * throughout.
 */
#include "EntityReference.h"

#include "support/TestSupport.h"
#include "text/DomainValidator.h"
#include "text/EntityParseResult.h"
#include "text/TextEntityParser.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <zlib.h>

namespace {

const unsigned kNoFlags = 0;
const unsigned kMentions = EntityFlagMentions;
const unsigned kHashtags = EntityFlagHashtags;
// Given as a plain number, unlike the two flags above. Mentions and hashtags are both sought under
// it, as the mixed bubble row shows, so a row using it may expect any of the four kinds of entity.
const unsigned kBubbleFlags = 0x19;

// One character but a surrogate pair in a QString, so it takes two units. A host after this and a
// space therefore starts at offset 3, not 2.
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");

// Entities as "Link 4 11, Email 0 16", so a failure shows the whole result.
QString describe(const QVector<TextEntity> &entities)
{
    QStringList parts;
    for (const TextEntity &entity : entities) {
        QString kind;
        // The switch has no default, so a compiler that warns about unhandled enumerators points
        // here when a type is added; until it gets a case, its kind would print as empty text.
        switch (entity.type()) {
        case TextEntityType::Link: kind = QStringLiteral("Link"); break;
        case TextEntityType::Email: kind = QStringLiteral("Email"); break;
        case TextEntityType::Hashtag: kind = QStringLiteral("Hashtag"); break;
        case TextEntityType::Mention: kind = QStringLiteral("Mention"); break;
        case TextEntityType::None: kind = QStringLiteral("None"); break;
        }
        parts.append(QStringLiteral("%1 %2 %3").arg(kind).arg(entity.offset()).arg(entity.length()));
    }
    // An empty vector joins to an empty string, which is why rows that expect no entity give
    // QString().
    return parts.join(QStringLiteral(", "));
}

QString entitiesOf(const QString &text, unsigned flags)
{
    return describe(parseTextEntities(text, flags).entities);
}

QStringList topLevelDomains()
{
    // If the file cannot be opened the list comes back empty, and the count check in
    // everyListedNameIsAccepted then fails instead of its loop passing with nothing to do.
    QFile file(TestSupport::dataDir() + QStringLiteral("/fixtures/top-level-domains.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the piece after a final line feed; the caller reads the first
    // character of each label, so an empty one must not get through.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test finds the private slots through the meta-object. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once per row; a new test needs its slot
// declared here to be run at all.
class tst_TextEntities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parse_data();
    void parse();
    void parseKeepsTheText();
    void brokenSurrogatesKeepTheRest_data();
    void brokenSurrogatesKeepTheRest();
    void agreesWithLiteralParserOnRandomText();
    void adversarialTextsParseInLinearTime_data();
    void adversarialTextsParseInLinearTime();

    void checksumIsZlibCrc32_data();
    void checksumIsZlibCrc32();
    void everyListedNameIsAccepted();
    void unlistedNamesAreRefused_data();
    void unlistedNamesAreRefused();

    void entityEditing();
    void resultsAppendAndCompare();
};

void tst_TextEntities::initTestCase()
{
    // Qt Test calls this slot before the others, so the name lists are ready even when a single
    // test is picked on the command line.
    DomainValidator::instance()->init();
}

void tst_TextEntities::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("entities");

    const QString at = QStringLiteral("@");
    QTest::newRow("empty") << QString() << kBubbleFlags << QString();
    QTest::newRow("plain link") << QStringLiteral("see example.com") << kNoFlags
                                << QStringLiteral("Link 4 11");
    // Punctuation counts as final when a space or the end of the text follows. The first host
    // covers 0 to 10, its full stop is 11, and " and " fills 12 to 16, so the next host starts at
    // 17.
    QTest::newRow("final punctuation left out")
        << QStringLiteral("example.com. and example.com, and example.com?") << kNoFlags
        << QStringLiteral("Link 0 11, Link 17 11, Link 34 11");
    QTest::newRow("path and query") << QStringLiteral("example.com/path?x=1.") << kNoFlags
                                    << QStringLiteral("Link 0 20");
    QTest::newRow("paired parentheses") << QStringLiteral("example.com/f(x)") << kNoFlags
                                        << QStringLiteral("Link 0 16");
    QTest::newRow("inside parentheses") << QStringLiteral("(example.com/a)") << kNoFlags
                                        << QStringLiteral("Link 1 13");
    // The bracket is closed by another kind, so the link ends before it: "example.com/a" is 13
    // units. Compare the paired parentheses above, which stay inside the link.
    QTest::newRow("unmatched opening bracket") << QStringLiteral("example.com/a[b)") << kNoFlags
                                               << QStringLiteral("Link 0 13");
    // The unmatched parenthesis is dropped but the full stop before it is kept: 13 units for
    // "example.com/a" and one for the stop make 14. A full stop that itself ends the text is left
    // out, as in the path and query row.
    QTest::newRow("full stop before parenthesis") << QStringLiteral("example.com/a.)")
                                                  << kNoFlags << QStringLiteral("Link 0 14");
    // What directly follows a host can refuse the whole link rather than shorten it. Here a hash
    // without a path does so, and in the next rows a longer label, punctuation with more text
    // behind it, and an Arabic letter.
    QTest::newRow("fragment without path") << QStringLiteral("example.com#top") << kNoFlags
                                           << QString();
    QTest::newRow("longer label") << QStringLiteral("example.comx") << kNoFlags << QString();
    QTest::newRow("punctuation then more") << QStringLiteral("example.com!!!x") << kNoFlags
                                           << QString();
    QTest::newRow("Arabic letter after the host")
        << QStringLiteral("example.com\u0628") << kNoFlags << QString();
    QTest::newRow("Arabic letter after a space")
        << QStringLiteral("example.com \u0628") << kNoFlags << QStringLiteral("Link 0 11");
    QTest::newRow("emoji after the path") << QStringLiteral("example.com/") + kGrin << kNoFlags
                                          << QStringLiteral("Link 0 12");
    QTest::newRow("object replacement ends the link")
        << QStringLiteral("example.com/a\uFFFCb") << kNoFlags << QStringLiteral("Link 0 13");
    // The selector and the letter after it both stay in the link, giving 13 + 2 = 15, while the
    // object replacement character in the row above cuts it at 13.
    QTest::newRow("variation selector does not")
        << QStringLiteral("example.com/a\uFE0Fb") << kNoFlags << QStringLiteral("Link 0 15");
    // The character before a host matters too: an equals sign, a dollar or a full stop refuses it,
    // whereas letters simply become part of the host, as in the row that expects length 14.
    QTest::newRow("after equals sign") << QStringLiteral("a=example.com") << kNoFlags << QString();
    QTest::newRow("after dollar") << QStringLiteral("$example.com") << kNoFlags << QString();
    QTest::newRow("after full stop") << QStringLiteral(".example.com") << kNoFlags << QString();
    QTest::newRow("letters run into the host") << QStringLiteral("abcexample.com") << kNoFlags
                                               << QStringLiteral("Link 0 14");
    QTest::newRow("emoji then space") << kGrin + QStringLiteral(" example.com") << kNoFlags
                                      << QStringLiteral("Link 3 11");
    // With a known protocol the host needs no listed top-level domain. The lengths add up as 7 for
    // the protocol, 9 for the host, 5 for the port and 2 for the path, 23 in all.
    QTest::newRow("protocol needs no dot") << QStringLiteral("http://localhost:8080/x")
                                           << kNoFlags << QStringLiteral("Link 0 23");
    QTest::newRow("upper-case protocol and host") << QStringLiteral("HTTPS://Example.COM")
                                                  << kNoFlags << QStringLiteral("Link 0 19");
    QTest::newRow("unknown protocol") << QStringLiteral("abc://example.com") << kNoFlags
                                      << QString();
    QTest::newRow("e-mail") << QStringLiteral("user") + at + QStringLiteral("example.com")
                            << kNoFlags << QStringLiteral("Email 0 16");
    QTest::newRow("dotted local part")
        << QStringLiteral("john.doe") + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Email 0 20");
    QTest::newRow("host-like local part")
        << QStringLiteral("foo.com") + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Email 0 19");
    QTest::newRow("port included")
        << QStringLiteral("user") + at + QStringLiteral("example.com:8080") << kNoFlags
        << QStringLiteral("Email 0 21");
    QTest::newRow("path left out")
        << QStringLiteral("user") + at + QStringLiteral("mail.example.com/path") << kNoFlags
        << QStringLiteral("Email 0 21");
    QTest::newRow("unknown domain") << QStringLiteral("user") + at + QStringLiteral("example.xyz")
                                    << kNoFlags << QString();
    // The rejected host takes up 0 to 8 and must not swallow or hide the address after it. The
    // local part starts behind the space at 10, and 3 + 1 + 11 gives 15.
    QTest::newRow("local part after a rejected host")
        << QStringLiteral("x.invalid bar") + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Email 10 15");
    // A local part reaches back at most 256 units from the at sign. With 300 letters it starts at
    // 300 - 256 = 44, and the length is 256 + 1 + 11 = 268.
    QTest::newRow("longest local part")
        << QString(300, QLatin1Char('x')) + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Email 44 268");
    QTest::newRow("local part never spans a line break")
        << QStringLiteral("a-\n") + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Link 4 11");
    // A lone plus sign is no local part, so the host after the at sign is an ordinary link. The
    // next row parses the same text with mentions sought, and the mention wins over the link.
    QTest::newRow("plus sign before at sign")
        << QStringLiteral("+") + at + QStringLiteral("example.com") << kNoFlags
        << QStringLiteral("Link 2 11");
    QTest::newRow("plus sign before a mention")
        << QStringLiteral("+") + at + QStringLiteral("example.com") << kMentions
        << QStringLiteral("Mention 1 12");
    QTest::newRow("mention of a host") << at + QStringLiteral("example.com") << kMentions
                                       << QStringLiteral("Mention 0 12");
    QTest::newRow("at sign without mentions") << at + QStringLiteral("example.com") << kNoFlags
                                              << QStringLiteral("Link 1 11");
    // Unlike a link, a mention keeps a full stop at its end: the at sign, eight name characters
    // and the stop make 10.
    QTest::newRow("mention keeps its full stop") << QStringLiteral("hi @john_doe.") << kMentions
                                                 << QStringLiteral("Mention 3 10");
    QTest::newRow("at sign inside a word") << QStringLiteral("a@b") << kMentions << QString();
    // The limit is 32 characters after the at sign, so the entity is 33 long. One more character
    // refuses the mention altogether instead of cutting it to the limit.
    QTest::newRow("longest mention") << at + QString(32, QLatin1Char('a')) << kMentions
                                     << QStringLiteral("Mention 0 33");
    QTest::newRow("too long a mention") << at + QString(33, QLatin1Char('a')) << kMentions
                                        << QString();
    QTest::newRow("hashtag") << QStringLiteral("#tag") << kHashtags
                             << QStringLiteral("Hashtag 0 4");
    QTest::newRow("hashtag not sought") << QStringLiteral("#tag") << kNoFlags << QString();
    QTest::newRow("hashtag inside a word") << QStringLiteral("a#tag") << kHashtags << QString();
    QTest::newRow("hashtag in parentheses") << QStringLiteral("(#tag)") << kHashtags
                                            << QStringLiteral("Hashtag 1 4");
    // A tag made of digits alone is refused, for other scripts' digits as well as ASCII ones; a
    // single letter among them, as in the next row but for its second letter, is what makes a tag
    // possible.
    QTest::newRow("numeric hashtags")
        << QStringLiteral("#1234 and #\u06F1\u06F2\u06F3\u06F4") << kHashtags << QString();
    QTest::newRow("digits and letters") << QStringLiteral("#12ab") << kHashtags
                                        << QStringLiteral("Hashtag 0 5");
    QTest::newRow("too short a hashtag") << QStringLiteral("#a") << kHashtags << QString();
    // The limit is 64 characters after the hash, 65 with it, and a longer tag is refused whole, as
    // with mentions. At the short end one character is too few, although a mention of one
    // character is accepted in the mixed bubble row.
    QTest::newRow("longest hashtag") << QStringLiteral("#") + QString(64, QLatin1Char('a'))
                                     << kHashtags << QStringLiteral("Hashtag 0 65");
    QTest::newRow("too long a hashtag") << QStringLiteral("#") + QString(65, QLatin1Char('a'))
                                        << kHashtags << QString();
    // The second hash directly follows a word character, so it starts no tag, just as in "a#tag".
    QTest::newRow("two hashtags joined") << QStringLiteral("#tag1#tag2") << kHashtags
                                         << QStringLiteral("Hashtag 0 5");
    // The flags decide which entity this text gives: the hashtag takes "#news" when hashtags are
    // sought, and the host behind the hash becomes a link when they are not.
    QTest::newRow("hashtag before a host") << QStringLiteral("#news.com") << kHashtags
                                           << QStringLiteral("Hashtag 0 5");
    QTest::newRow("host after a hash") << QStringLiteral("#news.com") << kNoFlags
                                       << QStringLiteral("Link 1 8");
    QTest::newRow("closing bracket right after the host") << QStringLiteral("(example.com)")
                                                          << kNoFlags << QStringLiteral("Link 1 11");
    QTest::newRow("opening bracket closed by another kind")
        << QStringLiteral("example.com(x]") << kNoFlags << QStringLiteral("Link 0 11");
    // A properly closed pair right after the host refuses that host, while the mismatched pair in
    // the row above leaves it a link. The second host, at 14 + 1 = 15, shows that parsing goes on
    // after the refusal.
    QTest::newRow("opening bracket closed by its own kind")
        << QStringLiteral("example.com(x) example.org") << kNoFlags
        << QStringLiteral("Link 15 11");
    QTest::newRow("Cyrillic domain") << QStringLiteral("\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444")
                                     << kNoFlags << QStringLiteral("Link 0 9");
    QTest::newRow("emoji right after a hashtag")
        << QStringLiteral("#tag") + kGrin + QStringLiteral(" example.com") << kHashtags
        << QStringLiteral("Hashtag 0 4, Link 7 11");
    QTest::newRow("emoji right after a mention")
        << QStringLiteral("@name") + kGrin + QStringLiteral(" #tag") << kBubbleFlags
        << QStringLiteral("Mention 0 5, Hashtag 8 4");
    QTest::newRow("right-to-left override ends the link")
        << QStringLiteral("http://example.com/a\u202Emoc.elpmaxe") << kNoFlags << QStringLiteral("Link 0 20");
    QTest::newRow("isolate right after the host ends the link")
        << QStringLiteral("example.com\u2067/x") << kNoFlags << QStringLiteral("Link 0 11");
    // The mark at 13 ends the first link, and the letter and space after it bring the second host
    // to 16. Directional characters must not become part of a link, since they change the order in
    // which its text is displayed.
    QTest::newRow("marks end the link") << QStringLiteral("example.com/a\u200Fb example.com/c\u061Cd")
                                        << kNoFlags << QStringLiteral("Link 0 13, Link 16 13");
    // A closing quote at the end of a link is left out like final punctuation; the row below shows
    // that quotes with more of the path after them are kept.
    QTest::newRow("typographic quotes around a link left out")
        << QStringLiteral("\u201Cexample.com/a\u201D and \u00ABexample.com\u00BB") << kNoFlags
        << QStringLiteral("Link 1 13, Link 21 11");
    QTest::newRow("quotes inside a path stay") << QStringLiteral("example.com/\u2018a\u2019b") << kNoFlags
                                               << QStringLiteral("Link 0 16");
    // All four entities come back in text order although they are of different kinds. The link
    // covers 7 + 11 + 2 + 4 = 24 units from 26 to 49, and " or mail " puts the last mention at 59.
    QTest::newRow("mixed bubble text")
        << QStringLiteral("ask @sara about #plans at http://example.com/a?b=1 or mail ") + at
               + QStringLiteral("x")
        << kBubbleFlags << QStringLiteral("Mention 4 5, Hashtag 16 6, Link 26 24, Mention 59 2");
}

// The pieces the interface makes clickable, for the edge cases of links, addresses,
// hashtags and mentions.
void tst_TextEntities::parse()
{
    QFETCH(QString, text);
    QFETCH(unsigned, flags);
    QFETCH(QString, entities);
    QCOMPARE(entitiesOf(text, flags), entities);
}

// The result carries the parsed text itself, and an empty data field in every entity.
void tst_TextEntities::parseKeepsTheText()
{
    const QString text = QStringLiteral("see example.com");
    const EntityParseResult result = parseTextEntities(text, kBubbleFlags);
    QCOMPARE(result.text, text);
    QCOMPARE(result.entities.size(), 1);
    QVERIFY(result.entities.first().data().isEmpty());
}

void tst_TextEntities::brokenSurrogatesKeepTheRest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entities");

    // The surrogates are added as single QChar values because valid UTF-8 cannot hold an unpaired
    // one. Each takes one unit, so the host after it and the space starts at 2, and the tag at 2 +
    // 11 + 1 = 14.
    QTest::newRow("lone high surrogate before")
        << QString(QChar(0xD83D)) + QStringLiteral(" example.com #tag") << QStringLiteral("Link 2 11, Hashtag 14 4");
    QTest::newRow("lone low surrogate after the host")
        << QStringLiteral("example.com/a") + QChar(0xDE00) << QStringLiteral("Link 0 13");
    QTest::newRow("reversed pair")
        << QStringLiteral("#tag ") + QChar(0xDE00) + QChar(0xD83D) << QStringLiteral("Hashtag 0 4");
}

// A text with an unpaired surrogate (cut by a length limit, say) still shows its links; the
// surrogate itself ends a link like any character outside the Basic Multilingual Plane.
void tst_TextEntities::brokenSurrogatesKeepTheRest()
{
    QFETCH(QString, text);
    QFETCH(QString, entities);
    QCOMPARE(entitiesOf(text, kBubbleFlags), entities);
}

// The parser's shortcuts (searches kept while their find lies ahead, the bounded local-part
// search, the remembered bracket scan) give what the literal algorithm gives, on random
// texts made of the pieces that matter.
void tst_TextEntities::agreesWithLiteralParserOnRandomText()
{
    // The pieces join without separators, so hosts, brackets and signs meet in combinations no
    // table row lists. None of them contains a percent sign; the failure message below relies on
    // that, because its later arg() calls would otherwise replace markers inside the text.
    const QStringList pieces = {
        QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("."), QStringLiteral(".com"),
        QStringLiteral(".ir"), QStringLiteral(".xyz"), QStringLiteral("/"), QStringLiteral("?"),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"),
        QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("!"), QStringLiteral(","), QStringLiteral(":"), QStringLiteral("'"),
        QStringLiteral("\""), QStringLiteral("@"), QStringLiteral("#"), QStringLiteral(" "),
        QStringLiteral("http://"), QStringLiteral("abc://"), QStringLiteral("1"),
        QStringLiteral("_"), QStringLiteral("-"), QStringLiteral("="), QStringLiteral("\n"),
        QStringLiteral("\u0436"), QStringLiteral("\u0440\u0444"), kGrin, QStringLiteral("\uFE0F"),
        QStringLiteral("\uFFFC"), QStringLiteral("\u00AB"), QStringLiteral(":80"),
        QStringLiteral("user"), QStringLiteral("tag"), QStringLiteral("example.com"),
        QStringLiteral("a.ir/"), QStringLiteral(" #tag"), QStringLiteral(" @user"),
        QStringLiteral("://"), QStringLiteral("$"), QStringLiteral("2"), QStringLiteral("\u0661"),
        QStringLiteral("#12"), QStringLiteral("v1.2.3"), QStringLiteral("a.b.c.d.e.f.g.h.i.j.k.com"),
        QStringLiteral("\u202E"), QStringLiteral("\u2069"), QStringLiteral("\u201D")};
    const unsigned flagChoices[] = {kNoFlags, kMentions, kHashtags, kBubbleFlags};
    // The fixed seed gives the same texts on every run, so a failure can be repeated. Changing the
    // pieces, their order or the order of the random calls gives different texts.
    QRandomGenerator random(0x50415253);
    int entities = 0;
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // bounded(40) yields 0 to 39, so a text has 1 to 40 pieces and is never empty.
        const int count = 1 + random.bounded(40);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        const unsigned flags = flagChoices[random.bounded(4)];
        // Both results pass through describe(), so type, offset, length and order are compared,
        // but not the data field or the text carried by the result.
        const QString expected = describe(referenceEntities(text, flags));
        const QString found = entitiesOf(text, flags);
        if (found != expected)
            QFAIL(qPrintable(QStringLiteral("%1 (flags %2): %3, expected %4")
                                 .arg(text).arg(flags).arg(found, expected)));
        // The description has one comma between two entities and none inside one, so three
        // entities give 2 + 1 = 3, and an empty description adds 0.
        entities += found.count(QLatin1Char(',')) + !found.isEmpty();
    }
    // Two parsers that found nothing would agree as well. Requiring more than 2000 entities, over
    // one for every two texts on average, proves that the comparison had something to compare.
    QVERIFY2(entities > 2000, qPrintable(QString::number(entities)));
}

void tst_TextEntities::adversarialTextsParseInLinearTime_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<unsigned>("flags");

    // The unit is repeated up to the wanted size and the tail is added once. A row belongs here
    // when handling one unit could tempt a parser to scan the rest of the text, or everything
    // before it, again.
    QTest::newRow("a. repeated") << QStringLiteral("a.") << QString() << kBubbleFlags;
    QTest::newRow("at signs") << QStringLiteral("@") << QString() << kBubbleFlags;
    QTest::newRow("hashes") << QStringLiteral("#") << QString() << kBubbleFlags;
    QTest::newRow("long local part") << QStringLiteral("x") << QStringLiteral("@example.com")
                                     << kBubbleFlags;
    // The exclamation mark denies each address its local part and the hash refuses the host, so no
    // unit yields an entity that would let the parser skip ahead.
    QTest::newRow("addresses without a local part")
        << QStringLiteral("!@example.com#") << QString() << kNoFlags;
    QTest::newRow("hosts with a fragment") << QStringLiteral("a.com#") << QString() << kNoFlags;
    QTest::newRow("hosts with an opening bracket")
        << QStringLiteral("a.com(") << QString() << kNoFlags;
    // The one closing bracket stands at the very end, so looking for the partner of each opening
    // bracket afresh would cross the rest of the text every time. In the row above there is no
    // closing bracket at all.
    QTest::newRow("hosts with brackets closed later")
        << QStringLiteral("a.com(b") << QStringLiteral("]") << kNoFlags;
    // The single hashtag lies behind all the links. Searching for it again after each link would
    // cost the whole remaining length; the result of one search must stay in use until the parser
    // reaches it. The mention row below does the same with plain words.
    QTest::newRow("links before a far hashtag") << QStringLiteral("a.com/x ")
                                                << QStringLiteral("#tag") << kBubbleFlags;
    QTest::newRow("words before a far mention") << QStringLiteral("word ")
                                                << QStringLiteral("@name") << kBubbleFlags;
    QTest::newRow("local parts cut by rejected hosts")
        << QStringLiteral("x.xyz@a.xyz ") << QStringLiteral("user@example.com") << kNoFlags;
}

// Hostile texts of about 400,000 units parse in time that grows linearly: the bound is far
// above what a linear parse needs on a loaded machine and far below a quadratic one. Each
// text is also parsed at a quarter of the size, and the larger one may not take more than
// 16 times as long (a quadratic parse takes about 16 times, a linear one about 4).
void tst_TextEntities::adversarialTextsParseInLinearTime()
{
    QFETCH(QString, unit);
    QFETCH(QString, tail);
    QFETCH(unsigned, flags);
    // The argument is a length in UTF-16 units, not a number of repetitions: for "a.com(" and
    // 100000 the division gives 16666 copies, 99996 units, plus the tail. The text is built before
    // the timer starts, and the result is at least 1 ns.
    auto timeFor = [&](int units) {
        const QString text = unit.repeated(units / unit.size()) + tail;
        QElapsedTimer timer;
        timer.start();
        parseTextEntities(text, flags);
        return qMax<qint64>(timer.nsecsElapsed(), 1);
    };
    timeFor(1000); // patterns compiled outside the measurement
    const qint64 small = timeFor(100000);
    const qint64 large = timeFor(400000);
    QVERIFY2(large < 5'000'000'000LL, qPrintable(QString::number(large / 1000000)));
    // The 50 ms are added so that a pause of the machine does not fail a text that parses very
    // quickly: with 2 ms for the small text the limit is 32 + 50 = 82 ms.
    QVERIFY2(large < 16 * small + 50'000'000LL,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(large / 1000000).arg(small / 1000000)));
}

void tst_TextEntities::checksumIsZlibCrc32_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("protocol") << QStringLiteral("https");
    QTest::newRow("long label") << QStringLiteral("xn--clchc0ea0b2g2a9gcd");
    QTest::newRow("Cyrillic") << QStringLiteral("\u0440\u0444");
    // The surrogate pair makes four bytes, and the last unit has both of its bytes at 0xFF, so a
    // checksum that dropped high bytes or mishandled their sign would differ here.
    QTest::newRow("outside the Basic Multilingual Plane") << kGrin + QStringLiteral("\uFFFF");
}

// The sets hold CRC-32 values of UTF-16 little-endian bytes: the checksum is zlib's.
void tst_TextEntities::checksumIsZlibCrc32()
{
    QFETCH(QString, text);
    QByteArray bytes;
    // Splitting each unit by hand puts the low byte first on any machine, whatever its own byte
    // order: U+0440 becomes 0x40, 0x04.
    for (QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    // zlib's checksum starts from 0 and no bytes leave it unchanged, so the empty row expects 0.
    const quint32 expected = quint32(::crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()),
                                              uInt(bytes.size())));
    QCOMPARE(DomainValidator::instance()->crc32(text), expected);
}

// Every listed top-level domain makes a link, and so does every listed protocol.
void tst_TextEntities::everyListedNameIsAccepted()
{
    const QStringList labels = topLevelDomains();
    // An exact count, so adding or removing a name in the list file means changing this number
    // too.
    QCOMPARE(labels.size(), 317);
    const DomainValidator &validator = *DomainValidator::instance();
    for (const QString &label : labels) {
        QVERIFY2(validator.isKnownTopLevelDomain(label), qPrintable(label));
        // Latin labels in capitals too; the Cyrillic one is matched in small letters only.
        const bool latin = label.at(0).unicode() < 0x80;
        // For the Cyrillic label both entries are the same text, so it is merely checked twice.
        for (const QString &written : {label, latin ? label.toUpper() : label}) {
            const QString text = QStringLiteral("see example.") + written;
            // The link starts after "see " and must reach the end of the text: for "com" the text
            // has 15 units and the length is 11. A label matched in part would give a shorter link
            // or none.
            QCOMPARE(entitiesOf(text, kNoFlags), QStringLiteral("Link 4 %1").arg(text.size() - 4));
        }
    }
    for (const QString &protocol : {QStringLiteral("http"), QStringLiteral("https"),
                                    QStringLiteral("ftp")}) {
        QVERIFY(validator.isKnownProtocol(protocol));
        // The host has no dot, so the link depends on the protocol alone; a protocol missing from
        // the list would leave plain text.
        const QString text = protocol + QStringLiteral("://host");
        QCOMPARE(entitiesOf(text, kNoFlags), QStringLiteral("Link 0 %1").arg(text.size()));
    }
}

void tst_TextEntities::unlistedNamesAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown label") << QStringLiteral("example.zz");
    // The host behind the protocol is a listed one, so this row proves that an unknown protocol
    // refuses the link instead of leaving "example.com" to be found alone.
    QTest::newRow("unknown protocol") << QStringLiteral("ftps://example.com");
    QTest::newRow("label longer than a listed one") << QStringLiteral("example.comm");
    QTest::newRow("file name") << QStringLiteral("report.pdf");
}

// Anything else is left as plain text.
void tst_TextEntities::unlistedNamesAreRefused()
{
    QFETCH(QString, text);
    QCOMPARE(entitiesOf(text, kBubbleFlags), QString());
}

// The editing operations the interface may apply to an entity.
void tst_TextEntities::entityEditing()
{
    TextEntity entity(TextEntityType::Link, 5, 10);
    QVERIFY(entity.isValid());
    QVERIFY(!TextEntity().isValid());
    // Extending to the left moves the start and keeps the end: 5 and 10 become 3 and 12, with the
    // end still at 15. Shrinking on the right then keeps the start.
    entity.extendLeft(2);
    QCOMPARE(entity, TextEntity(TextEntityType::Link, 3, 12));
    entity.shrinkRight(2);
    QCOMPARE(entity, TextEntity(TextEntityType::Link, 3, 10));
    entity.shiftRight(4);
    QCOMPARE(entity, TextEntity(TextEntityType::Link, 7, 10));
    // A shift past the start of the text cuts off what falls before it: 7 - 9 is -2, so the offset
    // stops at 0 and the length drops from 10 to 8. The next shift exceeds what is left and gives
    // an empty entity, not negative numbers.
    entity.shiftLeft(9);
    QCOMPARE(entity, TextEntity(TextEntityType::Link, 0, 8));
    entity.shiftLeft(20);
    QCOMPARE(entity, TextEntity(TextEntityType::Link, 0, 0));
    TextEntity clamped(TextEntityType::Email, 4, 10);
    // The end at 14 is brought back to 8, which leaves 4 units from offset 4. When the limit lies
    // before the start, as in the next call, the offset moves to the limit and the length becomes
    // 0.
    clamped.clampToEnd(8);
    QCOMPARE(clamped, TextEntity(TextEntityType::Email, 4, 4));
    clamped.clampToEnd(2);
    QCOMPARE(clamped, TextEntity(TextEntityType::Email, 2, 0));
    // Comparison includes the data field: type, offset and length are equal here.
    QVERIFY(TextEntity(TextEntityType::Link, 1, 2, QStringLiteral("a"))
            != TextEntity(TextEntityType::Link, 1, 2, QStringLiteral("b")));
}

// Appending results shifts the appended entities by the receiving text's length.
void tst_TextEntities::resultsAppendAndCompare()
{
    // The trailing space matters for the comparison below: it keeps the host apart from the hash
    // once the texts are joined, because "example.com#tag" would give no link. It also makes the
    // first text 16 units long, so the tag moves from offset 0 to 16.
    EntityParseResult first = parseTextEntities(QStringLiteral("see example.com "), kNoFlags);
    const EntityParseResult second = parseTextEntities(QStringLiteral("#tag"), kHashtags);
    first.append(second);
    QCOMPARE(first, parseTextEntities(QStringLiteral("see example.com #tag"), kHashtags));
    QVERIFY(first != second);
    QVERIFY(EntityParseResult().isEmpty());
    QVERIFY(!first.isEmpty());
}

// This main needs no display, since it creates a core application without a graphical one. The
// generated file included after it defines the meta-object of the class declared above, and has to
// follow that class.
QTEST_GUILESS_MAIN(tst_TextEntities)
#include "tst_textentities.moc"
