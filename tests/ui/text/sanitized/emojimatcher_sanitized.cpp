/*
 * Compares the manager's matcher with EmojiReference on random UTF-16 text. TextMaker joins random
 * pieces drawn from a generator with a fixed seed, so each run tests the same texts. For each
 * range of a text both sides give an entry index and a length, and the first difference ends the
 * test with the text written out in hex. The emoji table has to be loaded before the reference is
 * built, which initTestCase does.
 */
#include "EmojiReference.h"

#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

constexpr quint32 kSeed = 0x4B454C56;
constexpr int kTexts = 2500;
// A text of 28 units has 29 * 30 / 2 = 435 ranges, so the cost of a round grows with the square of
// this limit.
constexpr int kLongestText = 28;

// Pieces that make emoji matching interesting: entries cut anywhere, selectors, joiners,
// tones, keycap marks, regional indicators, tags, lone surrogates and plain letters.
class TextMaker
{
public:
    TextMaker(const EmojiManager &manager, const EmojiReference &reference)
        : m_manager(manager), m_reference(reference), m_random(kSeed)
    {
    }

    QString next()
    {
        QString text;
        const int pieces = 1 + m_random.bounded(5);
        for (int made = 0; made < pieces && text.size() < kLongestText; ++made)
            text += piece();
        // The last piece may overshoot the limit, and the cut may then split a surrogate pair,
        // which is valid input for this test.
        return text.left(kLongestText);
    }

private:
    QString piece()
    {
        switch (m_random.bounded(12)) {
        case 0: case 1: case 2: {
            QString text = m_manager.byIndex(m_random.bounded(m_manager.count()))->text();
            return text.left(1 + m_random.bounded(text.size()));
        }
        case 3: {
            QString text = m_manager.byIndex(m_random.bounded(m_manager.count()))->text();
            // The + 1 lets the selector also land behind the last unit; position 0 puts it in
            // front, where no key can begin.
            text.insert(m_random.bounded(text.size() + 1), QChar(0xFE0F));
            return text;
        }
        case 4:
            return m_reference.aliases().at(m_random.bounded(m_reference.aliases().size())).units;
        case 5:
            return QString(QChar(ushort(0xFE0F)));
        case 6:
            return unit({0x200D, 0x20E3, 0xFE0F, 0x2640, 0x2642, 0x2764, 0x00A9, 0x2122, 0x23});
        case 7:
            return codePoint(0x1F3FB + m_random.bounded(5));
        case 8:
            return codePoint(0x1F1E6 + m_random.bounded(26));
        case 9:
            // U+E0020 to U+E007F, the tag characters up to the one that closes a subdivision flag.
            return codePoint(0xE0020 + m_random.bounded(0x60));
        case 10:
            // A high or low surrogate from D800 to DFFF, mostly without its partner.
            return QString(QChar(ushort(0xD800 + m_random.bounded(0x800))));
        default:
            return QString(QChar(ushort(0x20 + m_random.bounded(0x2800))));
        }
    }

    QString unit(std::initializer_list<ushort> units)
    {
        return QString(QChar(*(units.begin() + m_random.bounded(int(units.size())))));
    }

    static QString codePoint(uint value) { return QString::fromUcs4(&value, 1); }

    // Both are held by reference and must outlive the maker.
    const EmojiManager &m_manager;
    const EmojiReference &m_reference;
    QRandomGenerator m_random;
};

QString unitsInHex(const QString &text)
{
    QStringList units;
    for (QChar unit : text)
        units.append(QString::number(unit.unicode(), 16));
    return units.join(QLatin1Char(' '));
}

} // namespace

class tst_EmojiMatcherSanitized : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithReferenceOnRandomText();
};

void tst_EmojiMatcherSanitized::initTestCase()
{
    EmojiManager::instance()->initTable();
}

// Every start of every prefix of random UTF-16, each prefix copied into a buffer of exactly
// its size: the matcher gives the reference's entry and length, and the sanitizers stop the
// run on any read past a buffer or undefined arithmetic.
void tst_EmojiMatcherSanitized::agreesWithReferenceOnRandomText()
{
    const EmojiManager &manager = *EmojiManager::instance();
    const EmojiReference reference(manager);
    TextMaker maker(manager, reference);
    int matches = 0;
    for (int round = 0; round < kTexts; ++round) {
        const QString text = maker.next();
        for (int end = 0; end <= text.size(); ++end) {
            std::unique_ptr<QChar[]> buffer(new QChar[size_t(qMax(end, 1))]);
            // QString keeps a null unit behind its text, so a read just past the end of text
            // itself would go unnoticed; the copy ends where a non-empty prefix ends.
            std::copy(text.constData(), text.constData() + end, buffer.get());
            for (int start = 0; start <= end; ++start) {
                // Equal starting values let a miss be compared too: if one side wrote a length
                // without a match, the two would differ.
                int expectedLength = -1, foundLength = -1;
                const int expected = reference.match(buffer.get() + start, buffer.get() + end,
                                                     &expectedLength);
                const EmojiEntry *found = manager.find(buffer.get() + start, buffer.get() + end,
                                                       &foundLength);
                const int index = found ? found->index() : -1;
                if (index != expected || foundLength != expectedLength) {
                    QFAIL(qPrintable(QStringLiteral("text %1, range %2..%3: %4/%5, expected %6/%7")
                                         .arg(unitsInHex(text))
                                         .arg(start).arg(end).arg(index).arg(foundLength)
                                         .arg(expected).arg(expectedLength)));
                }
                // Adds 1 for a match; the total must pass 2500 * 5 = 12500 at the end.
                matches += index >= 0;
            }
        }
    }
    // The random pieces must really exercise matches, not only misses.
    QVERIFY2(matches > kTexts * 5, qPrintable(QString::number(matches)));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_EmojiMatcherSanitized)
#include "emojimatcher_sanitized.moc"
