/*
 * Checks the emoji table and the functions of EmojiManager that read it: lookup by index, matching
 * at the start of a text, image links and picker sections. initTestCase fills the shared manager
 * once, and the tests after it only read from it. Fixed counts and rows pin the table down, since
 * indexes have a meaning outside it. Matching is checked against hand-written rows, against the
 * table's own texts and against EmojiReference, which is built from the same filled table.
 */
#include "EmojiReference.h"

#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QSet>
#include <QtTest>

namespace {

constexpr ushort kVariationSelector = 0xFE0F;
constexpr ushort kJoiner = 0x200D;

QString hex(const char *codePoints)
{
    return EmojiReference::fromHex(QString::fromLatin1(codePoints));
}

EmojiManager &emoji()
{
    return *EmojiManager::instance();
}

// Turns entries into their indexes, so that a section can be compared with a list made by counting
// through the table.
QVector<int> indexesOf(const QVector<const EmojiEntry *> &list)
{
    QVector<int> indexes;
    for (const EmojiEntry *entry : list)
        indexes.append(entry->index());
    return indexes;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first. A
// slot ending in _data fills the rows for the test of the same name, which then runs once for each
// row.
class tst_Emoji : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tableCounts();
    void skinToneFamilies();
    void postfixEntries();
    void keysAreUnique();
    void tellingRows_data();
    void tellingRows();
    void entryOperations();

    void find_data();
    void find();
    void findWithoutMatchLeavesLength_data();
    void findWithoutMatchLeavesLength();
    void everyEntryAndAliasIsFound();
    void findAgreesWithReferenceAtEveryCut();

    void links_data();
    void links();

    void sections_data();
    void sections();
    void sectionsOutsideThePickerAreEmpty();
};

void tst_Emoji::initTestCase()
{
    emoji().initTable();
    // A failure here stops the whole run, because Qt Test runs no test function after a failed
    // initTestCase. The tests below can therefore count on 2504 entries.
    QCOMPARE(emoji().count(), 2504);
}

// The table's shape that links, picker lists and sprite slots rely on: 2504 entries, 1579
// bases and 925 variants, texts of 1 to 14 units packed into 9667 units, and the counts of
// texts with a variation selector and with a joiner.
void tst_Emoji::tableCounts()
{
    // shortest starts above the length of any text in the table and longest below it, so the first
    // entry sets both.
    int bases = 0, variants = 0, families = 0, units = 0, withSelector = 0, selectorAtEnd = 0,
        withJoiner = 0, shortest = 100, longest = 0;
    for (int index = 0; index < emoji().count(); ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        // index() has to undo byIndex(); the reference, the links and the sections are all
        // compared through this number.
        QCOMPARE(entry->index(), index);
        const QString text = entry->text();
        (entry->base() == entry ? bases : variants)++;
        // The base test keeps variants out of the count, whatever hasSkinTones() gives for them.
        families += entry->base() == entry && entry->hasSkinTones();
        units += text.size();
        shortest = qMin(shortest, int(text.size()));
        longest = qMax(longest, int(text.size()));
        withSelector += text.contains(QChar(kVariationSelector));
        selectorAtEnd += text.endsWith(QChar(kVariationSelector));
        withJoiner += text.contains(QChar(kJoiner));
    }
    QCOMPARE(bases, 1579);
    QCOMPARE(variants, 925);
    // The counts support each other: 185 families of five tones make the 925 variants, and 1579 +
    // 925 = 2504.
    QCOMPARE(families, 185);
    QCOMPARE(units, 9667);
    QCOMPARE(shortest, 1);
    QCOMPARE(longest, 14);
    QCOMPARE(withSelector, 554);
    // The 554 - 537 = 17 other texts have a selector only further inside, as the keycaps do (30
    // FE0F 20E3).
    QCOMPARE(selectorAtEnd, 537);
    QCOMPARE(withJoiner, 771);
}

// Each base with variants is followed by its five tones in modifier order; a variant's text
// is its base's with the modifier after the first code point, and it has no flags of its own.
void tst_Emoji::skinToneFamilies()
{
    for (int index = 0; index < emoji().count(); ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        if (entry->base() != entry || !entry->hasSkinTones())
            continue;
        const QString text = entry->text();
        // The modifier goes behind a whole code point, so a surrogate pair must not be split:
        // 1F932 takes two units, 270C one.
        const int firstLength = text.at(0).isHighSurrogate() ? 2 : 1;
        for (int tone = 0; tone < 5; ++tone) {
            const EmojiEntry *variant = emoji().byIndex(index + 1 + tone);
            // Needed before the uses below, because byIndex() gives null beyond the table and a
            // base near its end could lead there.
            QVERIFY(variant);
            const uint modifier = 0x1F3FB + tone;
            // For example 1F471 200D 2642 FE0F becomes 1F471 1F3FB 200D 2642 FE0F: the tone stands
            // before the joiner, not at the end.
            const QString expected = text.left(firstLength) + QString::fromUcs4(&modifier, 1)
                + text.mid(firstLength);
            QCOMPARE(variant->text(), expected);
            QCOMPARE(variant->base(), entry);
            QVERIFY(!variant->hasPostfix());
            // Tones count from 1, as number 0 stands for the base in variant().
            QCOMPARE(variant->variantNumber(variant), tone + 1);
        }
    }
    // Every variant belongs to one of those runs.
    for (int index = 0; index < emoji().count(); ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        if (entry->base() != entry) {
            // The loop above goes from bases to their variants, this one back from each variant to
            // its base. Entry 113 with base 111 has distance 2; 0 or less would mean a base that
            // does not come before its variant.
            const int distance = index - entry->base()->index();
            QVERIFY2(distance >= 1 && distance <= 5, qPrintable(QString::number(index)));
        }
    }
}

// 133 single BMP code points are inserted with a U+FE0F; three of them have skin tones.
void tst_Emoji::postfixEntries()
{
    QSet<int> postfixWithTones;
    int postfix = 0;
    for (int index = 0; index < emoji().count(); ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        if (!entry->hasPostfix())
            continue;
        ++postfix;
        // One unit that is no surrogate means one BMP code point, so the postfix always goes
        // directly behind the whole symbol.
        QCOMPARE(entry->text().size(), 1);
        QVERIFY(!entry->text().at(0).isSurrogate());
        QCOMPARE(entry->textWithPostfix(), entry->text() + QChar(kVariationSelector));
        if (entry->hasSkinTones())
            postfixWithTones.insert(entry->text().at(0).unicode());
    }
    QCOMPARE(postfix, 133);
    // Compared as a set, so the order of the three in the table does not matter.
    QCOMPARE(postfixWithTones, (QSet<int>{0x270C, 0x261D, 0x270D}));
}

// A key (text without U+FE0F) names one entry; no alias shadows an entry's own key.
void tst_Emoji::keysAreUnique()
{
    QSet<QString> keys;
    for (int index = 0; index < emoji().count(); ++index)
        keys.insert(EmojiReference::keyOf(emoji().byIndex(index)->text()));
    // Equal keys would fall together in the set and make it smaller than the table. The matchers
    // could then not tell such entries apart.
    QCOMPARE(keys.size(), emoji().count());
    const EmojiReference reference(emoji());
    // The 45 people bases give an alias each, 41 of them have tones and give five more, and there
    // are three flags: 45 + 41 * 5 + 3 = 253. A base that lost its entry in the table would change
    // the sum.
    QCOMPARE(reference.aliases().size(), 253);
    for (const EmojiReference::Key &alias : reference.aliases()) {
        // An alias equal to an entry's key would have no effect in the reference, where the entry
        // wins a tie.
        QVERIFY(!keys.contains(alias.units));
        // A flag alias whose target is not in the table is kept with index -1, so it shows up
        // here.
        QVERIFY(alias.index >= 0);
    }
}

void tst_Emoji::tellingRows_data()
{
    // The names and types must agree with the QFETCH lines of the test, and each row must give its
    // values in this order. For an entry without a tone, base is its own index.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postfix");
    QTest::addColumn<bool>("hasVariants");
    QTest::addColumn<int>("base");

    QTest::newRow("first entry") << 0 << hex("1F600") << false << false << 0;
    QTest::newRow("postfix smile") << 8 << hex("263A") << true << false << 8;
    // Rows 111, 112 and 116 mark out one family: the base, its first tone and its fifth.
    QTest::newRow("first base with variants") << 111 << hex("1F932") << false << true << 111;
    QTest::newRow("its first variant") << 112 << hex("1F932 1F3FB") << false << false << 111;
    QTest::newRow("its last variant") << 116 << hex("1F932 1F3FF") << false << false << 111;
    QTest::newRow("woman form") << 394 << hex("1F471 200D 2640 FE0F") << false << true << 394;
    // The woman form at 394 and its five tones fill 394 to 399, so the man form follows at 400.
    QTest::newRow("man form") << 400 << hex("1F471 200D 2642 FE0F") << false << true << 400;
    QTest::newRow("joiner variant")
        << 617 << hex("1F468 1F3FB 200D 1F4BB") << false << false << 616;
    QTest::newRow("first left out of the picker")
        << 1064 << hex("1F469 200D 2764 FE0F 200D 1F469") << false << false << 1064;
    QTest::newRow("yarn") << 1094 << hex("1F9F6") << false << false << 1094;
    QTest::newRow("last of people") << 1131 << hex("1F302") << false << false << 1131;
    QTest::newRow("first of symbols") << 1971 << hex("2764") << true << false << 1971;
    // The digits stand in order from 2111, so keycap 9 is at 2111 + 9 = 2120. The selector inside
    // the text is stored, which is why postfix is false here.
    QTest::newRow("keycap 0") << 2111 << hex("30 FE0F 20E3") << false << false << 2111;
    QTest::newRow("keycap 9") << 2120 << hex("39 FE0F 20E3") << false << false << 2120;
    QTest::newRow("keycap #") << 2123 << hex("23 FE0F 20E3") << false << false << 2123;
    QTest::newRow("keycap *") << 2124 << hex("2A FE0F 20E3") << false << false << 2124;
    QTest::newRow("trade mark") << 2168 << hex("2122") << true << false << 2168;
    QTest::newRow("copyright") << 2169 << hex("A9") << true << false << 2169;
    QTest::newRow("registered") << 2170 << hex("AE") << true << false << 2170;
    QTest::newRow("first flag") << 2252 << hex("1F1FA 1F1F3") << false << false << 2252;
    QTest::newRow("flag left out") << 2361 << hex("1F1EE 1F1F1") << false << false << 2361;
    QTest::newRow("crossed flags") << 2365 << hex("1F38C") << false << false << 2365;
    // Seven code points beyond the BMP take 14 units, the longest text that tableCounts finds.
    QTest::newRow("first subdivision flag")
        << 2489 << hex("1F3F4 E0067 E0062 E0065 E006E E0067 E007F") << false << false << 2489;
    QTest::newRow("last entry") << 2503 << hex("1F1FF 1F1FC") << false << false << 2503;
}

// Rows other parts of the client name by index (sprite slots, picker cuts, links).
void tst_Emoji::tellingRows()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(bool, postfix);
    QFETCH(bool, hasVariants);
    QFETCH(int, base);
    const EmojiEntry *entry = emoji().byIndex(index);
    QVERIFY(entry);
    QCOMPARE(entry->text(), text);
    QCOMPARE(entry->hasPostfix(), postfix);
    // hasVariants in the rows is about bases only; the second condition makes it false for a toned
    // entry such as 112.
    QCOMPARE(entry->hasSkinTones() && entry->base() == entry, hasVariants);
    QCOMPARE(entry->base()->index(), base);
}

// The accessors the picker and the text areas use on an entry.
void tst_Emoji::entryOperations()
{
    const EmojiEntry *palms = emoji().byIndex(111);
    const EmojiEntry *palmsTone2 = emoji().byIndex(113);
    const EmojiEntry *grin = emoji().byIndex(0);
    // A variant number is a distance from the base: 111 + 3 = 114, and number 0 leads from a tone
    // back to the base.
    QCOMPARE(palms->variant(3), emoji().byIndex(114));
    QCOMPARE(palmsTone2->variant(0), palms);
    // Numbers outside 0 to 5 give the entry itself and not null, and so does any tone asked of an
    // emoji without tones.
    QCOMPARE(palms->variant(6), palms);
    QCOMPARE(palms->variant(-1), palms);
    QCOMPARE(grin->variant(3), grin);
    QCOMPARE(palms->variantsCount(), 5);
    // A toned entry answers for its family, so the count is 5 here as it is for the base.
    QCOMPARE(palmsTone2->variantsCount(), 5);
    QCOMPARE(grin->variantsCount(), 0);
    QCOMPARE(palmsTone2->baseText(), palms->text());
    QCOMPARE(palms->variantNumber(palmsTone2), 2);
    QCOMPARE(emoji().byIndex(8)->textWithPostfix(), hex("263A FE0F"));
    QCOMPARE(grin->textWithPostfix(), grin->text());
    QVERIFY(!emoji().byIndex(-1));
    // 2504 is the first index past the table, since the last entry is 2503.
    QVERIFY(!emoji().byIndex(2504));
}

void tst_Emoji::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("length");

    // Rows with no entry use this null string, and their length is not looked at: find() then
    // expects its own starting value to be left alone.
    const QString none;
    QTest::newRow("grin") << hex("1F600") << hex("1F600") << 2;
    QTest::newRow("grin and selector") << hex("1F600 FE0F") << hex("1F600") << 3;
    // Lengths are in UTF-16 units: two for the surrogate pair and one for a single trailing
    // selector. The second selector stays in the text.
    QTest::newRow("grin and two selectors") << hex("1F600 FE0F FE0F") << hex("1F600") << 3;
    // The tone is not part of the match, so the length stays 2 and the tone is left for the
    // caller's next search.
    QTest::newRow("tone on an emoji without tones") << hex("1F600 1F3FB") << hex("1F600") << 2;
    QTest::newRow("postfix alone") << hex("263A") << hex("263A") << 1;
    QTest::newRow("postfix with selector") << hex("263A FE0F") << hex("263A") << 2;
    QTest::newRow("copyright needs its selector") << hex("A9") << none << 0;
    QTest::newRow("copyright with selector") << hex("A9 FE0F") << hex("A9") << 2;
    QTest::newRow("copyright with two selectors") << hex("A9 FE0F FE0F") << hex("A9") << 2;
    QTest::newRow("hash alone") << hex("23") << none << 0;
    QTest::newRow("hash and selector only") << hex("23 FE0F") << none << 0;
    // The entry found stores 23 FE0F 20E3, but its key leaves the selector out, so the shorter
    // spelling finds it and covers 2 units.
    QTest::newRow("keycap without selector") << hex("23 20E3") << hex("23 FE0F 20E3") << 2;
    QTest::newRow("keycap with selector") << hex("23 FE0F 20E3") << hex("23 FE0F 20E3") << 3;
    QTest::newRow("keycap with trailing selector")
        << hex("23 20E3 FE0F") << hex("23 FE0F 20E3") << 3;
    QTest::newRow("thumbs up tone") << hex("1F44D 1F3FB") << hex("1F44D 1F3FB") << 4;
    QTest::newRow("thumbs up selector tone") << hex("1F44D FE0F 1F3FB") << hex("1F44D 1F3FB") << 5;
    // Matching goes by unit and not by code point, so a selector is passed over even between the
    // halves of a pair.
    QTest::newRow("selector inside a surrogate pair") << hex("D83D FE0F DE00") << hex("1F600") << 3;
    // The stored selector counts as the one trailing selector: 2 + 1 + 1 + 1 = 5, and the extra
    // one is left over.
    QTest::newRow("stored selector then an extra one")
        << hex("1F471 200D 2642 FE0F FE0F") << hex("1F471 200D 2642 FE0F") << 5;
    QTest::newRow("alias of the man form") << hex("1F471") << hex("1F471 200D 2642 FE0F") << 2;
    QTest::newRow("alias with a tone")
        << hex("1F471 1F3FC") << hex("1F471 1F3FC 200D 2642 FE0F") << 4;
    QTest::newRow("alias of the woman form") << hex("1F9B8") << hex("1F9B8 200D 2640 FE0F") << 2;
    // The full key 1F471 200D 2642 fails at the letter, and the alias 1F471 still matches. The
    // joiner is not covered.
    QTest::newRow("alias then joiner and a letter")
        << hex("1F471 200D 41") << hex("1F471 200D 2642 FE0F") << 2;
    QTest::newRow("flag alias") << hex("1F1E6 1F1E8") << hex("1F1F8 1F1ED") << 4;
    QTest::newRow("single regional indicator") << hex("1F1E6") << none << 0;
    QTest::newRow("pair that is no flag") << hex("1F1E6 1F1E6") << none << 0;
    // Being left out of the picker does not affect matching.
    QTest::newRow("flag the picker leaves out") << hex("1F1EE 1F1F1") << hex("1F1EE 1F1F1") << 4;
    QTest::newRow("man then joiner and a letter") << hex("1F468 200D 41") << hex("1F468") << 2;
    QTest::newRow("man then joiner at the end") << hex("1F468 200D") << hex("1F468") << 2;
    QTest::newRow("heart then no such sequence")
        << hex("2764 FE0F 200D 1F525") << hex("2764") << 2;
    QTest::newRow("lone high surrogate") << hex("D83D") << none << 0;
    QTest::newRow("lone high surrogate then a letter") << hex("D83D 41") << none << 0;
    // A selector is passed over only after a consumed unit, so it cannot come before the first
    // one.
    QTest::newRow("selector at the start") << hex("FE0F 1F600") << none << 0;
    QTest::newRow("empty") << QString() << none << 0;
    QTest::newRow("subdivision flag") << hex("1F3F4 E0067 E0062 E0065 E006E E0067 E007F")
                                      << hex("1F3F4 E0067 E0062 E0065 E006E E0067 E007F") << 14;
}

// The matching rule: longest key, one U+FE0F passed over between units, one trailing U+FE0F
// taken, the three symbols that need their U+FE0F, and the aliases. The entry is named by its
// stored text.
void tst_Emoji::find()
{
    QFETCH(QString, text);
    QFETCH(QString, entry);
    QFETCH(int, length);
    // No match can have a length of -7, so this value shows whether find() wrote to it.
    int found = -7;
    const EmojiEntry *match = emoji().find(text, &found);
    QCOMPARE(match ? match->text() : QString(), entry);
    QCOMPARE(found, match ? length : -7);
    // The length pointer may be null, and the entry found must be the same.
    QCOMPARE(emoji().find(text, nullptr), match);
}

void tst_Emoji::findWithoutMatchLeavesLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty range") << QString();
    QTest::newRow("no key starts here") << QStringLiteral("a");
    // This row gets further than the other two: the unit A9 does begin a key, and only the missing
    // selector turns the match down.
    QTest::newRow("copyright without selector") << hex("A9 41");
}

// A caller keeps its own length when nothing matches.
void tst_Emoji::findWithoutMatchLeavesLength()
{
    QFETCH(QString, text);
    int length = 99;
    // Uses the overload with two pointers, while find() above passes a QString.
    QVERIFY(!emoji().find(text.constData(), text.constData() + text.size(), &length));
    QCOMPARE(length, 99);
}

// Every entry is found by its own text and by its text with the postfix, and every alias by
// its key; each covers exactly that text.
void tst_Emoji::everyEntryAndAliasIsFound()
{
    for (int index = 0; index < emoji().count(); ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        // For an entry without a postfix both texts are the same; for the others the second one
        // ends in a U+FE0F that must be covered too.
        for (const QString &text : {entry->text(), entry->textWithPostfix()}) {
            // These three are not found bare. Only the bare text is skipped, so their text with
            // the postfix is still checked.
            if (text == hex("A9") || text == hex("AE") || text == hex("2122"))
                continue;
            int length = 0;
            // Comparing pointers also shows that no alias and no longer key takes the text away
            // from its entry.
            QCOMPARE(emoji().find(text, &length), entry);
            QCOMPARE(length, int(text.size()));
        }
    }
    const EmojiReference reference(emoji());
    for (const EmojiReference::Key &alias : reference.aliases()) {
        int length = 0;
        const EmojiEntry *entry = emoji().find(alias.units, &length);
        QVERIFY(entry);
        QCOMPARE(entry->index(), alias.index);
        QCOMPARE(length, int(alias.units.size()));
    }
}

// A sequence cut short by the end of the range gives what the rule gives for the shorter
// range: every entry's text with a selector after each unit, cut at every point.
void tst_Emoji::findAgreesWithReferenceAtEveryCut()
{
    const EmojiReference reference(emoji());
    // Takes every seventh index, 0 to 2499, which makes 358 entries.
    for (int index = 0; index < emoji().count(); index += 7) {
        QString text;
        // Doubles the length and also puts a selector between the halves of surrogate pairs. A
        // text with its own U+FE0F behind a unit gets three in a row there, more than the rule
        // passes over.
        for (QChar unit : emoji().byIndex(index)->text())
            text.append(unit).append(QChar(kVariationSelector));
        // Both ends belong to the test: cut 0 is the empty range, and the last cut is the whole
        // text.
        for (int cut = 0; cut <= text.size(); ++cut) {
            // The same start value on both sides makes the lengths agree when neither finds
            // anything.
            int expectedLength = -1, foundLength = -1;
            const int expected = reference.match(text.constData(), text.constData() + cut,
                                                 &expectedLength);
            const EmojiEntry *found
                = emoji().find(text.constData(), text.constData() + cut, &foundLength);
            QCOMPARE(found ? found->index() : -1, expected);
            QCOMPARE(foundLength, expectedLength);
        }
    }
}

void tst_Emoji::links_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("index");

    QTest::newRow("last entry") << QStringLiteral("emoji://e.2503") << 2503;
    QTest::newRow("first entry") << QStringLiteral("emoji://e.0") << 0;
    // An expected index of -1 stands for no entry. This row is one past the last index, the next
    // one just below the first.
    QTest::newRow("past the table") << QStringLiteral("emoji://e.2504") << -1;
    QTest::newRow("negative") << QStringLiteral("emoji://e.-1") << -1;
    QTest::newRow("capital E") << QStringLiteral("emoji://E.5") << -1;
    QTest::newRow("prefix cut short") << QStringLiteral("emoji://e") << -1;
    // Text after the prefix that is no number counts as 0 and so gives the first entry, unlike a
    // bad prefix, which gives none.
    QTest::newRow("letter reads as 0") << QStringLiteral("emoji://e.x") << 0;
    QTest::newRow("nothing after the prefix") << QStringLiteral("emoji://e.") << 0;
    QTest::newRow("other scheme") << QStringLiteral("http://e.5") << -1;
}

// Rich-text documents name an emoji image "emoji://e." plus its index and read it back.
void tst_Emoji::links()
{
    QFETCH(QString, url);
    QFETCH(int, index);
    const EmojiEntry *entry = emoji().fromUrl(url);
    QCOMPARE(entry ? entry->index() : -1, index);
    // The two links that are read as 0 without saying so cannot come back unchanged, as the first
    // entry is written with its number.
    if (entry && url != QLatin1String("emoji://e.x") && url != QLatin1String("emoji://e."))
        QCOMPARE(EmojiManager::toUrl(entry), url);
}

void tst_Emoji::sections_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<int>("lastIndex");

    // The ranges follow each other without a gap from 0 to 2503. size counts only what the page
    // shows, so it can be far below the width of the range: people has 1132 indexes and 326
    // entries.
    QTest::newRow("people") << int(EmojiManager::People) << 326 << 0 << 1131;
    QTest::newRow("nature") << int(EmojiManager::Nature) << 176 << 1132 << 1307;
    QTest::newRow("food") << int(EmojiManager::Food) << 106 << 1308 << 1413;
    QTest::newRow("activities") << int(EmojiManager::Activities) << 92 << 1414 << 1650;
    QTest::newRow("travel") << int(EmojiManager::Travel) << 120 << 1651 << 1770;
    QTest::newRow("objects") << int(EmojiManager::Objects) << 195 << 1771 << 1970;
    // There are 533 indexes here, and leaving out the flag 2361 makes 532.
    QTest::newRow("symbols") << int(EmojiManager::Symbols) << 532 << 1971 << 2503;
}

// The picker's pages: base entries of the section's index range in table order, without the
// couple, kiss and family run (1064 to 1094) and without the flag 2361; a second request
// gives the same list.
void tst_Emoji::sections()
{
    QFETCH(int, section);
    QFETCH(int, size);
    QFETCH(int, firstIndex);
    QFETCH(int, lastIndex);
    const QVector<int> indexes = indexesOf(emoji().categories(section));
    // Comes before first() and last(), which must not be called on an empty list; a wrong size
    // ends the row here.
    QCOMPARE(indexes.size(), size);
    QCOMPARE(indexes.first(), firstIndex);
    QCOMPARE(indexes.last(), lastIndex);
    // Builds the page a second time from the table alone, so that a missing, extra or misplaced
    // entry in the middle is noticed as well, which size and ends would not show.
    QVector<int> expected;
    for (int index = firstIndex; index <= lastIndex; ++index) {
        const EmojiEntry *entry = emoji().byIndex(index);
        if (entry->base() == entry && !(index >= 1064 && index <= 1094) && index != 2361)
            expected.append(index);
    }
    QCOMPARE(indexes, expected);
    // Compares the entry pointers, so the order must be the same as well.
    QCOMPARE(emoji().categories(section), emoji().categories(section));
}

// The recent page is the picker's own; numbers beyond the pages give nothing.
void tst_Emoji::sectionsOutsideThePickerAreEmpty()
{
    QVERIFY(emoji().categories(EmojiManager::Recent).isEmpty());
    QVERIFY(emoji().categories(8).isEmpty());
    QVERIFY(emoji().categories(-1).isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_Emoji)
#include "tst_emoji.moc"
