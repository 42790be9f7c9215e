#include "model/message/Message.h"
#include "runtime/Globals.h"
#include "support/LogCapture.h"
#include "xmpp/InboundStanzaScreen.h"
#include "xmpp/InboundStreamTap.h"
#include "xmpp/KelvaniXMPPClient.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How long a reading that holds an overloaded stanza may take at most.
constexpr qint64 kOverloadedReadingMs = 5000;

const QString kStreamHeader = QStringLiteral(
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='s1' from='chat.host' version='1.0'>");
const QString kStranger = QStringLiteral("eve@chat.host/r");

// `depth` elements nested in each other, the outermost being level 1.
QString nested(int depth, const QString &innermost = QString())
{
    QString text;
    text.reserve(depth * 7 + innermost.size());
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<a>");
    text += innermost;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</a>");
    return text;
}

// One element with `count` distinct attributes.
QString withAttributes(int count)
{
    QString text = QStringLiteral("<x xmlns='urn:x:bulk'");
    text.reserve(count * 12 + 32);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1='v'").arg(i);
    return text + QStringLiteral("/>");
}

// `count` copies of `element` in a row.
QString repeated(const QString &element, int count)
{
    QString text;
    text.reserve(element.size() * count);
    for (int i = 0; i < count; ++i)
        text += element;
    return text;
}

// A text from `from` as the server hands it on, whose message element is level 1: its
// content starts at level 2.
QString text(const QString &from, const QString &id, const QString &body, const QString &content = QString())
{
    return QStringLiteral("<message from='%1' to='me@chat.host/here' type='chat' id='%2'>"
                          "<body xml:lang='MAJOR_TYPE'>SIMPLE_CHAT</body><body xml:lang='MINOR_TYPE'>TEXT</body>"
                          "<body>%3</body>%4</message>")
        .arg(from, id, body, content);
}

// Each piece as "tag: text" (the text handed on), "left out: tag from sender", or
// "between: text" for text outside elements.
QStringList describe(const QVector<InboundStreamTap::Piece> &pieces)
{
    QStringList lines;
    for (const InboundStreamTap::Piece &piece : pieces) {
        if (piece.withheld)
            lines << QStringLiteral("left out: %1 from %2").arg(piece.element.tagName(), piece.element.attribute("from"));
        else if (piece.element.isNull())
            lines << QStringLiteral("between: ") + piece.text;
        else
            lines << piece.element.tagName() + QStringLiteral(": ") + piece.text;
    }
    return lines;
}

// The stream read in chunks of `chunk` bytes (0: in one).
QStringList readInChunks(const QString &stream, int chunk)
{
    InboundStreamTap tap;
    const QByteArray bytes = stream.toUtf8();
    QVector<InboundStreamTap::Piece> pieces;
    const int step = chunk > 0 ? chunk : bytes.size();
    for (int at = 0; at < bytes.size(); at += step)
        pieces += tap.read(bytes.mid(at, step));
    return describe(pieces);
}

// What the messaging client took from the stream, read on a thread of its own.
struct Reading {
    QStringList arrived;
    quint32 counted = 0;
};

// Reads the stream with a messaging client made on a thread with `stackBytes` of stack (0:
// the platform's own, as the core thread has it).
Reading readOnThread(const QByteArray &stream, uint stackBytes)
{
    Reading reading;
    std::unique_ptr<QThread> thread(QThread::create([&reading, &stream] {
        KelvaniXMPPClient client;
        QObject::connect(&client, &KelvaniXMPPClient::receivedKelvani,
                         [&reading](const Message &message, const QString &) { reading.arrived << message.messageId(); });
        client.readFromServer(stream);
        reading.counted = client.inboundStanzaCount();
    }));
    if (stackBytes > 0)
        thread->setStackSize(stackBytes);
    thread->start();
    thread->wait();
    return reading;
}

} // namespace

// The server's stream as the messaging client reads it, without a server: the library gets
// each top-level element whole and in order, never one nested deeper than a stanza ever is,
// and the client lives through such an element from any account, on any thread's stack.
class tst_InboundStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void piecesKeepTheStreamsOrder_data();
    void piecesKeepTheStreamsOrder();
    void streamThatIsNotWellFormedEndsTheReading();
    void deepStanzaNeverReachesTheLibrary_data();
    void deepStanzaNeverReachesTheLibrary();
    void overloadedStanzaIsLeftOutAtOnce_data();
    void overloadedStanzaIsLeftOutAtOnce();
};

void tst_InboundStream::initTestCase()
{
    qRegisterMetaType<Message>();
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));
}

void tst_InboundStream::piecesKeepTheStreamsOrder_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("pieces");

    const QString hi = text(kStranger, "t1", QStringLiteral("salam"));
    const QString presence = QStringLiteral("<presence from='bob@chat.host/r'/>");
    QTest::newRow("the header at once, then each element whole")
        << kStreamHeader + hi + QStringLiteral("\n ") + presence
        << QStringList{"between: " + kStreamHeader, "message: " + hi, "presence: \n " + presence};
    const QString deepest = text(kStranger, "t2", "deep", nested(InboundStreamTap::MaxElementDepth - 1));
    QTest::newRow("an element at the deepest level goes on")
        << kStreamHeader + deepest << QStringList{"between: " + kStreamHeader, "message: " + deepest};
    const QString tooDeep = text(kStranger, "t3", "deeper", nested(InboundStreamTap::MaxElementDepth));
    QTest::newRow("one level deeper is left out, and the next stanza goes on")
        << kStreamHeader + tooDeep + hi
        << QStringList{"between: " + kStreamHeader, "left out: message from " + kStranger, "message: " + hi};
    const QString everything = text(kStranger, "t4", "x",
                                    nested(40, QStringLiteral("<b c='&lt;d&gt;'><![CDATA[</message>]]><!-- e --></b>")));
    QTest::newRow("left out with all it holds: attributes, character data, comments")
        << kStreamHeader + everything + presence
        << QStringList{"between: " + kStreamHeader, "left out: message from " + kStranger, "presence: " + presence};
    const QString persian = text(QStringLiteral("bob@chat.host/r"), "t5", QStringLiteral("سلام، خوبی؟ 👋"));
    QTest::newRow("characters of several bytes, wherever a reading ends")
        << kStreamHeader + persian << QStringList{"between: " + kStreamHeader, "message: " + persian};
    const QString success = QStringLiteral("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    QTest::newRow("the stream starts again after the SASL success")
        << kStreamHeader + success + kStreamHeader + hi
        << QStringList{"between: " + kStreamHeader, "success: " + success, "between: " + kStreamHeader,
                       "message: " + hi};
    QTest::newRow("the stream's end goes on, and a new one after it")
        << kStreamHeader + hi + QStringLiteral("</stream:stream>") + kStreamHeader + presence
        << QStringList{"between: " + kStreamHeader, "message: " + hi, "between: </stream:stream>",
                       "between: " + kStreamHeader, "presence: " + presence};
    // Its namespace declaration counts among an element's attributes.
    const QString bulky = text(kStranger, "t6", "x", withAttributes(InboundStanzaScreen::MaxAttributes));
    QTest::newRow("an element with one attribute too many is left out, and the next goes on")
        << kStreamHeader + bulky + hi
        << QStringList{"between: " + kStreamHeader, "left out: message from " + kStranger, "message: " + hi};
    const QString fullest = text(kStranger, "t7", "x", withAttributes(InboundStanzaScreen::MaxAttributes - 1));
    QTest::newRow("an element with the most attributes goes on")
        << kStreamHeader + fullest << QStringList{"between: " + kStreamHeader, "message: " + fullest};
    const QString quoted = QStringLiteral("<message from='eve@chat.host/&apos;q&apos;' a='&gt;' b=\"'/>'\">%1</message>")
                               .arg(withAttributes(InboundStanzaScreen::MaxAttributes + 1));
    QTest::newRow("the sender of one left out is read with its entities, quotes and brackets in values")
        << kStreamHeader + quoted + presence
        << QStringList{"between: " + kStreamHeader, "left out: message from eve@chat.host/'q'", "presence: " + presence};
    const QString markup = text(kStranger, "t8", "x",
                                QStringLiteral("<!-- <a> --><![CDATA[<b></c>]]><?pi <d>?>")
                                    + repeated(QStringLiteral("<e/>"), 3));
    QTest::newRow("comments, character data and instructions hold no elements")
        << kStreamHeader + markup << QStringList{"between: " + kStreamHeader, "message: " + markup};
    QTest::newRow("an element not complete yet waits")
        << kStreamHeader + hi + QStringLiteral("<message from='x@chat.host/r'><body>half")
        << QStringList{"between: " + kStreamHeader, "message: " + hi};
}

// Whatever the readings' sizes, one byte at a time included, the library gets the same
// pieces: the stream's text unchanged, element by element, less what nests too deep.
void tst_InboundStream::piecesKeepTheStreamsOrder()
{
    QFETCH(QString, stream);
    QFETCH(QStringList, pieces);
    for (const int chunk : {0, 1, 5, 4096})
        QCOMPARE(readInChunks(stream, chunk), pieces);
}

// A stream the reader cannot follow gives nothing more, not even a later element.
void tst_InboundStream::streamThatIsNotWellFormedEndsTheReading()
{
    InboundStreamTap tap;
    QCOMPARE(describe(tap.read((kStreamHeader + QStringLiteral("<message><a></b></message>")).toUtf8())),
             QStringList{"between: " + kStreamHeader});
    QVERIFY(tap.failed());
    QVERIFY(tap.read(QStringLiteral("<presence/>").toUtf8()).isEmpty());
    tap.restart();
    QCOMPARE(describe(tap.read(kStreamHeader.toUtf8())), QStringList{"between: " + kStreamHeader});
}

void tst_InboundStream::deepStanzaNeverReachesTheLibrary_data()
{
    QTest::addColumn<QString>("deep");
    QTest::addColumn<uint>("stackBytes");

    const auto message = [](int depth) { return text(kStranger, QStringLiteral("deep"), "x", nested(depth)); };
    const auto presence = [](int depth) {
        return QStringLiteral("<presence from='%1' to='me@chat.host/here'>%2</presence>").arg(kStranger, nested(depth));
    };
    const auto iq = [](int depth) {
        return QStringLiteral("<iq from='%1' to='me@chat.host/here' type='get' id='q'>%2</iq>").arg(kStranger, nested(depth));
    };
    // The core thread runs on the platform's default stack; a small one shows that the
    // depth costs no stack at all.
    constexpr uint kCoreThread = 0;
    constexpr uint kSmallStack = 256 * 1024;
    QTest::newRow("message 6,000 deep, core thread's stack") << message(6000) << kCoreThread;
    QTest::newRow("message 100,000 deep, core thread's stack") << message(100000) << kCoreThread;
    QTest::newRow("message 100,000 deep, 256 KiB stack") << message(100000) << kSmallStack;
    QTest::newRow("directed presence 20,000 deep") << presence(20000) << kCoreThread;
    QTest::newRow("request 30,000 deep") << iq(30000) << kCoreThread;
}

// A stanza nested thousands deep from a stranger is dropped, with a warning naming the
// sender, and counted as read for the server's count; the stranger's next text arrives.
void tst_InboundStream::deepStanzaNeverReachesTheLibrary()
{
    QFETCH(QString, deep);
    QFETCH(uint, stackBytes);
    const LogCapture log(Logger::Warning);
    const QString next = text(kStranger, QStringLiteral("next"), QStringLiteral("still here"));
    const Reading reading = readOnThread((kStreamHeader + deep + next).toUtf8(), stackBytes);
    QCOMPARE(reading.arrived, QStringList{"next"});
    QCOMPARE(reading.counted, quint32(2));
    QTRY_VERIFY(!log.linesWith(QStringLiteral("from ") + kStranger).filter(QStringLiteral("deeper than")).isEmpty());
}

void tst_InboundStream::overloadedStanzaIsLeftOutAtOnce_data()
{
    QTest::addColumn<QString>("stanza");
    QTest::addColumn<QString>("refusal");

    const auto message = [](const QString &content) { return text(kStranger, QStringLiteral("big"), "x", content); };
    // Prosody's default stanza limit (256 KiB) lets 20,000 attributes through; a raised one
    // lets 100,000.
    for (const int count : {5000, 20000, 100000}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 attributes on one element").arg(count)))
            << message(withAttributes(count)) << "attributes on one element";
    }
    QTest::newRow("20,000 attributes on the stanza itself")
        << QStringLiteral("<message from='%1' to='me@chat.host/here' type='chat' %2/>")
               .arg(kStranger, withAttributes(20000).mid(3).chopped(2))
        << "attributes on one element";
    QTest::newRow("a start tag of 20,000 characters")
        << message(QStringLiteral("<x a='%1'/>").arg(QString(20000, QLatin1Char('v')))) << "characters";
    QTest::newRow("100,000 elements") << message(repeated(QStringLiteral("<e/>"), 100000)) << "elements in one stanza";
    QTest::newRow("one element too many")
        << message(repeated(QStringLiteral("<e/>"), InboundStanzaScreen::MaxElements - 2)) << "elements in one stanza";
    QTest::newRow("100,000 keyed bodies")
        << message(repeated(QStringLiteral("<body xml:lang='K'>v</body>"), 100000)) << "bodies";
    QTest::newRow("one keyed body too many")
        << message(repeated(QStringLiteral("<body xml:lang='K'>v</body>"), InboundStanzaScreen::MaxBodies - 2))
        << "bodies";
    QTest::newRow("a presence with 20,000 attributes")
        << QStringLiteral("<presence from='%1' to='me@chat.host/here'>%2</presence>").arg(kStranger, withAttributes(20000))
        << "attributes on one element";
}

// A stanza past a bound of the screen (each counts what the parsers behind it take in time
// that grows with its square) is dropped before any parser sees it, with a warning naming
// its sender and why, counted as read for the server's count, and the next text arrives
// at once (in a fraction of a second in a release build), however large the stanza. The
// stanzas of `message` already hold three bodies and one child, so the rows "one too many"
// are exactly one past their bound.
void tst_InboundStream::overloadedStanzaIsLeftOutAtOnce()
{
    QFETCH(QString, stanza);
    QFETCH(QString, refusal);
    const LogCapture log(Logger::Warning);
    const QString next = text(kStranger, QStringLiteral("next"), QStringLiteral("still here"));
    QElapsedTimer timer;
    timer.start();
    const Reading reading = readOnThread((kStreamHeader + stanza + next).toUtf8(), 0);
    const qint64 elapsed = timer.elapsed();
    qInfo("%s: the next text after %lld ms", QTest::currentDataTag(), elapsed);
    QCOMPARE(reading.arrived, QStringList{"next"});
    QCOMPARE(reading.counted, quint32(2));
    // Read before the screen, the smallest of these rows held the reader for seconds and the
    // largest for minutes; refused, each takes a fraction of a second. The bound leaves room
    // for a debug build on a loaded two-core machine.
    QVERIFY2(elapsed < kOverloadedReadingMs, qPrintable(QString::number(elapsed)));
    QTRY_VERIFY(!log.linesWith(QStringLiteral("from ") + kStranger).filter(refusal).isEmpty());
}

QTEST_GUILESS_MAIN(tst_InboundStream)
#include "tst_inboundstream.moc"
