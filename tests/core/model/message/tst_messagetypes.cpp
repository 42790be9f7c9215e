/*
 * Checks the functions that turn message enumeration integers into words and back, and the random
 * string generator. The two converter tests are table driven: a data slot puts a function pointer,
 * an input and an expected result in a row, and the slot of the same name without the suffix calls
 * through the pointer and compares. The minor types are also walked as a whole range, since the
 * rows only sample them. The slots share no state, so they can run in isolation.
 */
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/RandomString.h"

#include <QtTest>

// Qt Test runs the private slots as tests and pairs a slot with its data slot purely by the
// "_data" suffix, so the two must be renamed together.
class tst_MessageTypes : public QObject
{
    Q_OBJECT

private slots:
    // Enumeration words
    void wordConverters_data();
    void wordConverters();
    void nameConverters_data();
    void nameConverters();
    void minorTypesRoundTrip();
    void minorTypeTableIsComplete();

    void randomStringHasLengthAndAlphabet_data();
    void randomStringHasLengthAndAlphabet();
    void randomStringsDoNotRepeat();
};

void tst_MessageTypes::randomStringHasLengthAndAlphabet_data()
{
    // The expected length has its own column because it differs from the request for negative
    // input: -3 must give 0 characters.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero gives empty") << 0 << 0;
    QTest::newRow("negative gives empty") << -3 << 0;
    QTest::newRow("four for a message id") << 4 << 4;
    QTest::newRow("twenty for a nonce") << 20 << 20;
}

void tst_MessageTypes::randomStringHasLengthAndAlphabet()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    const QString text = randomString(length);
    QCOMPARE(text.size(), expected);
    // Only ASCII letters and digits pass. QVERIFY2 returns from the slot at the first bad
    // character and prints the whole string. For the zero and negative rows the loop has nothing
    // to visit, so the length check alone decides them.
    for (QChar c : text)
        QVERIFY2((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                     || (c >= QLatin1Char('0') && c <= QLatin1Char('9')),
                 qPrintable(text));
}

void tst_MessageTypes::randomStringsDoNotRepeat()
{
    // 62^12 values: a repeat among a thousand draws means the generator is not random.
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(randomString(12));
    // The set drops duplicates, so a single repeated draw would leave 999 entries and fail here.
    QCOMPARE(seen.size(), 1000);
}

using IntToWord = QString (*)(int);
using WordToInt = int (*)(const QString &);
// Test columns store their values as QVariant, which needs these function pointer types registered
// as metatypes. The declarations must stand at global scope and before the first addColumn or
// QFETCH that uses the types.
Q_DECLARE_METATYPE(IntToWord)
Q_DECLARE_METATYPE(WordToInt)

void tst_MessageTypes::wordConverters_data()
{
    QTest::addColumn<IntToWord>("convert");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("word");
    // Streaming into a row checks the value's type against its column, so these typed locals pin
    // the functions to exactly IntToWord.
    const IntToWord major = messageMajorTypeName;
    const IntToWord minor = messageMinorTypeName;
    const IntToWord state = messageStateName;
    const IntToWord digit = messageStateDigit;
    const IntToWord condition = messageConditionName;
    const IntToWord file = messageFileTypeName;
    // Values outside a known range must give an empty word. QString equality treats null and empty
    // alike, so these rows accept either.
    QTest::newRow("major 0 empty") << major << 0 << QString();
    QTest::newRow("major 1") << major << 1 << "SIMPLE_CHAT";
    QTest::newRow("major 4") << major << 4 << "CHANNEL_CHAT_REPLY";
    QTest::newRow("major 6") << major << 6 << "CONTROL_MESSAGE";
    QTest::newRow("major 7") << major << 7 << "BOT";
    QTest::newRow("major 8 empty") << major << 8 << QString();
    QTest::newRow("minor 0 empty") << minor << 0 << QString();
    QTest::newRow("minor -1 empty") << minor << -1 << QString();
    QTest::newRow("minor 45 empty") << minor << 45 << QString();
    QTest::newRow("minor 15 plural") << minor << 15 << "CHANNEL_BULK_MESSAGES_REMOVED";
    QTest::newRow("minor 43 short") << minor << 43 << "RM_FORWARD_TAG";
    QTest::newRow("minor 44 short") << minor << 44 << "CHANGE_CONV_PINNED_MSG";
    QTest::newRow("state 0 empty") << state << 0 << QString();
    QTest::newRow("state 1") << state << 1 << "notSent";
    QTest::newRow("state 2 never delivered") << state << 2 << "sent";
    QTest::newRow("state 3") << state << 3 << "seen";
    QTest::newRow("state 4") << state << 4 << "failedsend";
    QTest::newRow("state 5 empty") << state << 5 << QString();
    // The digit is not the state number: 0 and 1 both give "0", and 2 gives "1". An unknown state
    // such as 9 falls back to "0".
    QTest::newRow("digit of none") << digit << 0 << "0";
    QTest::newRow("digit of notSent") << digit << 1 << "0";
    QTest::newRow("digit of sent") << digit << 2 << "1";
    QTest::newRow("digit of seen") << digit << 3 << "3";
    QTest::newRow("digit of failed") << digit << 4 << "4";
    QTest::newRow("digit of unknown") << digit << 9 << "0";
    QTest::newRow("condition 0") << condition << 0 << "PUBLISH";
    QTest::newRow("condition 1") << condition << 1 << "DRAFT";
    QTest::newRow("condition 2") << condition << 2 << "DELETED";
    QTest::newRow("condition 3") << condition << 3 << "EDITED";
    QTest::newRow("condition 4") << condition << 4 << "NORMAL";
    // Conditions fall back to NORMAL rather than to an empty word, for values above the range and
    // below it.
    QTest::newRow("condition 7 normal") << condition << 7 << "NORMAL";
    QTest::newRow("condition -1 normal") << condition << -1 << "NORMAL";
    QTest::newRow("file 0 empty") << file << 0 << QString();
    QTest::newRow("file 1") << file << 1 << "FILE_TYPE_IMAGE";
    QTest::newRow("file 2") << file << 2 << "FILE_TYPE_VIDEO";
    QTest::newRow("file 3") << file << 3 << "FILE_TYPE_GIF";
    QTest::newRow("file 4") << file << 4 << "FILE_TYPE_PUSH_TO_TALK";
    QTest::newRow("file 5") << file << 5 << "FILE_TYPE_OTHER";
    QTest::newRow("file 6 empty") << file << 6 << QString();
}

void tst_MessageTypes::wordConverters()
{
    QFETCH(IntToWord, convert);
    QFETCH(int, value);
    QFETCH(QString, word);
    QCOMPARE(convert(value), word);
}

void tst_MessageTypes::nameConverters_data()
{
    QTest::addColumn<WordToInt>("convert");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("value");
    const WordToInt major = messageMajorTypeFromName;
    const WordToInt minor = messageMinorTypeFromName;
    const WordToInt state = messageStateFromName;
    const WordToInt digit = messageStateFromDigit;
    const WordToInt condition = messageConditionFromName;
    const WordToInt file = messageFileTypeFromName;
    QTest::newRow("major BOT") << major << "BOT" << 7;
    // Lookup is exact: a change of case, a leading space or a singular form gives 0, the value for
    // no match.
    QTest::newRow("major bot lower") << major << "bot" << 0;
    QTest::newRow("major CHANNEL_DIRECT") << major << "CHANNEL_DIRECT" << 5;
    QTest::newRow("major empty") << major << QString() << 0;
    QTest::newRow("minor plural") << minor << "CHANNEL_BULK_MESSAGES_REMOVED" << 15;
    QTest::newRow("minor singular") << minor << "CHANNEL_BULK_MESSAGE_REMOVED" << 0;
    QTest::newRow("minor lower") << minor << "text" << 0;
    QTest::newRow("minor leading space") << minor << " TEXT" << 0;
    QTest::newRow("minor empty") << minor << QString() << 0;
    // Two words lead to state 2, but the reverse converter yields only "sent", so "delivered" does
    // not survive a round trip.
    QTest::newRow("state delivered") << state << "delivered" << 2;
    QTest::newRow("state sent") << state << "sent" << 2;
    QTest::newRow("state Sent capital") << state << "Sent" << 0;
    QTest::newRow("state notSent") << state << "notSent" << 1;
    QTest::newRow("state seen") << state << "seen" << 3;
    QTest::newRow("state failedsend") << state << "failedsend" << 4;
    QTest::newRow("state empty") << state << QString() << 0;
    // Digits lose information: state 1 is written as "0" and read back as 0. Both "1" and "2" read
    // as state 2, although only "1" is ever expected from the writing side.
    QTest::newRow("digit 0 is none") << digit << "0" << 0;
    QTest::newRow("digit 1 sent") << digit << "1" << 2;
    QTest::newRow("digit 2 sent") << digit << "2" << 2;
    QTest::newRow("digit 3") << digit << "3" << 3;
    QTest::newRow("digit 4") << digit << "4" << 4;
    QTest::newRow("digit 5") << digit << "5" << 0;
    QTest::newRow("digit empty") << digit << QString() << 0;
    QTest::newRow("condition PUBLISH") << condition << "PUBLISH" << 0;
    QTest::newRow("condition DELETED") << condition << "DELETED" << 2;
    // Zero cannot signal an unknown condition because it already means PUBLISH, so unmatched words
    // give 4, NORMAL.
    QTest::newRow("condition empty normal") << condition << QString() << 4;
    QTest::newRow("condition lower normal") << condition << "edited" << 4;
    QTest::newRow("file ptt") << file << "FILE_TYPE_PUSH_TO_TALK" << 4;
    QTest::newRow("file unknown") << file << "FILE_TYPE_AUDIO" << 0;
}

void tst_MessageTypes::nameConverters()
{
    QFETCH(WordToInt, convert);
    QFETCH(QString, word);
    QFETCH(int, value);
    QCOMPARE(convert(word), value);
}

void tst_MessageTypes::minorTypesRoundTrip()
{
    // The bounds are the first and last minor type, so a new type needs 44 raised here and in the
    // table test, and the "minor 45 empty" row changed. The emptiness check comes first so that a
    // missing word is reported with its number.
    for (int type = 1; type <= 44; ++type) {
        const QString word = messageMinorTypeName(type);
        QVERIFY2(!word.isEmpty(), qPrintable(QString::number(type)));
        QCOMPARE(messageMinorTypeFromName(word), type);
    }
    // The loop would still pass if two words were swapped in both directions. These fixed pairs
    // tie three enumerators to their exact words.
    QCOMPARE(messageMinorTypeName(MessageMinorType::Text), QStringLiteral("TEXT"));
    QCOMPARE(messageMinorTypeName(MessageMinorType::Call), QStringLiteral("CALL"));
    QCOMPARE(messageMinorTypeName(MessageMinorType::ConversationCleared),
             QStringLiteral("CONVERSATION_CLEARED"));
}

void tst_MessageTypes::minorTypeTableIsComplete()
{
    const QMap<int, QString> table = messageMinorTypeTable();
    // Map keys are unique, so 44 keys running from 1 to 44 leave no room for a gap. The size check
    // also returns before firstKey is called on an empty map.
    QCOMPARE(table.size(), 44);
    QCOMPARE(table.firstKey(), 1);
    QCOMPARE(table.lastKey(), 44);
    // Map iterators yield the values, so this counts distinct words. Two types sharing a word
    // would give 43, and the reverse lookup could not tell them apart.
    QCOMPARE(QSet<QString>(table.begin(), table.end()).size(), 44);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include has to
// follow because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(tst_MessageTypes)
#include "tst_messagetypes.moc"
