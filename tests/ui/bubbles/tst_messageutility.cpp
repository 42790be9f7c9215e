/*
 * Checks the one-line text that MessageUtility::getMessageSummary builds for a message, in English
 * and in the default language. Small helpers build the messages, a data slot lists each one beside
 * its expected text, and the matching test slot compares them row by row. The wording depends on a
 * language held in shared instances, so each test selects its own before asking for a summary.
 */
#include "bubbles/MessageUtility.h"

#include "kit/LanguageManager.h"
#include "model/message/FileMessage.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QtTest>

namespace {

Message message(int minorType, const QString &body)
{
    Message result;
    result.setMajorType(MessageMajorType::SimpleChat);
    result.setMinorType(minorType);
    result.setMessageBody(body);
    return result;
}

// The caption becomes the message body and the name goes into the file info, so a row can show
// which of the two reaches the summary. The minor type is File throughout; only fileType tells an
// image from a voice message.
Message fileMessage(int fileType, const QString &name, const QString &caption)
{
    Message result = message(MessageMinorType::File, caption);
    FileMessage file;
    file.setFileType(fileType);
    file.setFileName(name);
    result.setFileInfo(file);
    return result;
}

// The setting is stored before the language is initialised. Both objects are shared, so the choice
// outlasts the calling test.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

class tst_MessageUtility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the "_data" suffix, so the two must be renamed
    // together.
    void summary_data();
    void summary();
    void persianWords_data();
    void persianWords();
};

void tst_MessageUtility::summary_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("summary");
    // A text has no kind word, so the leading space is the separator; the body loses its outer
    // blanks and becomes "see you at 8".
    QTest::newRow("text starts with the space, runs of blanks become one")
        << message(MessageMinorType::Text, QStringLiteral("  see\t you \n\n at   8 ")) << QStringLiteral(" see you at 8");
    QTest::newRow("blank run inside") << message(MessageMinorType::Text, QStringLiteral("a   b")) << QStringLiteral(" a b");
    QTest::newRow("sticker ends with the space") << message(MessageMinorType::Sticker, QString())
                                                 << QStringLiteral("Sticker ");
    QTest::newRow("image with caption")
        << fileMessage(MessageFileType::Image, QStringLiteral("a.png"), QStringLiteral("our\nhouse"))
        << QStringLiteral("Image our house");
    QTest::newRow("video") << fileMessage(MessageFileType::Video, QStringLiteral("v.mp4"), QString())
                           << QStringLiteral("Video ");
    QTest::newRow("gif") << fileMessage(MessageFileType::Gif, QStringLiteral("g.gif"), QString()) << QStringLiteral("Gif ");
    QTest::newRow("voice") << fileMessage(MessageFileType::PushToTalk, QStringLiteral("voice_1.m4a"), QString())
                           << QStringLiteral("Voice ");
    QTest::newRow("other file names the file")
        << fileMessage(MessageFileType::Other, QStringLiteral("report 2.pdf"), QString())
        << QStringLiteral("File: report 2.pdf ");
    QTest::newRow("other file name stays as it is, markup included")
        << fileMessage(MessageFileType::Other, QStringLiteral("<b>x</b>.txt"), QStringLiteral("c"))
        << QStringLiteral("File: <b>x</b>.txt c");
    // The invisible right-to-left override U+202E comes out as one underscore, and the other
    // characters keep their stored order.
    QTest::newRow("other file name in the order it reads")
        << fileMessage(MessageFileType::Other, QString::fromUtf8("\u202Egnp.exe"), QString())
        << QStringLiteral("File: _gnp.exe ");
    // The name "x" is dropped along with the word, leaving the separator and the caption.
    QTest::newRow("file of no known type has no word")
        << fileMessage(MessageFileType::None, QStringLiteral("x"), QStringLiteral("cap")) << QStringLiteral(" cap");
    QTest::newRow("location") << message(MessageMinorType::Location, QString()) << QStringLiteral("Location ");
    QTest::newRow("poll") << message(MessageMinorType::Poll, QStringLiteral("q?")) << QStringLiteral("Poll q?");
    QTest::newRow("call keeps its body") << message(MessageMinorType::Call, QStringLiteral(" 2  min "))
                                         << QStringLiteral("Call 2 min");
    QTest::newRow("missed call is not worded") << message(MessageMinorType::MissedCall, QStringLiteral("x"))
                                               << QStringLiteral(" x");
    // Even with nothing to say, the result is the separator, not an empty string.
    QTest::newRow("empty message") << Message() << QStringLiteral(" ");
}

// The summary's shape, word, separator and body, for every kind the bars may refer to: the
// fixed space is part of it, and only another file names itself.
void tst_MessageUtility::summary()
{
    // QFETCH declares a local named after the column, which hides the message() helper in this
    // function.
    QFETCH(Message, message);
    QFETCH(QString, summary);
    useLanguage(QStringLiteral("english"));
    QCOMPARE(MessageUtility::getMessageSummary(message), summary);
}

void tst_MessageUtility::persianWords_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("summary");
    // The first space belongs to the Persian phrase, the last is the separator before an empty
    // body.
    QTest::newRow("voice") << fileMessage(MessageFileType::PushToTalk, QString(), QString())
                           << QStringLiteral("پیام صوتی ");
    QTest::newRow("other file") << fileMessage(MessageFileType::Other, QStringLiteral("a.zip"), QString())
                                << QStringLiteral("فایل: a.zip ");
    QTest::newRow("location") << message(MessageMinorType::Location, QString()) << QStringLiteral("موقعیت مکانی ");
}

// The default interface words the kinds in Persian.
void tst_MessageUtility::persianWords()
{
    QFETCH(Message, message);
    QFETCH(QString, summary);
    // Set explicitly because summary() leaves English selected.
    useLanguage(QStringLiteral("default"));
    QCOMPARE(MessageUtility::getMessageSummary(message), summary);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_MessageUtility)
#include "tst_messageutility.moc"
