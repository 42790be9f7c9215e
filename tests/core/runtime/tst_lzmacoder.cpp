/*
 * Checks the LZMA coder and the update package reader against a hand-written package, generated
 * data and packages from a maker helper. Data rows feed the slots of the same name: known bytes go
 * through the LZMA2 decoder, encoded data is decoded again and compared, and deliberately altered
 * packages must give the expected status. The hand-written package serves both the decoder rows
 * and one unsigned package row. The layout is unpacked size, property, counted block, counted
 * data; offsets in the tests depend on that order.
 */
#include "runtime/LZMACoder.h"
#include "runtime/UpdatePackage.h"
#include "support/UpdatePackageMaker.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using LZMA::LZMACoder;

namespace {

// A package as the server sends it: 13 bytes unpacked, property 0x10, a 3-byte block
// "sig", then 17 bytes of raw LZMA2: one stored chunk of "hello update\n" and the end mark.
const QByteArray kHelloPackage = QByteArray::fromHex("0000000d10000000037369670000001101000c68656c6c6f207570646174650a00");
const QByteArray kHelloText = QByteArrayLiteral("hello update\n");
// Unpacked size, property, block count, block and data count take 4 + 1 + 4 + 3 + 4 = 16 bytes, so
// the LZMA2 stream starts at offset 16 and its 17 bytes end the 33-byte package.
constexpr int kHelloDataOffset = 4 + 1 + 4 + 3 + 4;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failing round trip can be repeated.
    QRandomGenerator generator(73);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray compressibleText(int size)
{
    const QByteArray line = QByteArrayLiteral("The quick brown fox jumps over the lazy dog 0123456789.\n");
    // One repeat more than the division gives covers the remainder before the cut: for 100000
    // bytes and a 56-byte line, 1786 repeats make 100016 bytes. Equal sizes give equal text, which
    // packageLayout relies on.
    return line.repeated(size / line.size() + 1).left(size);
}

// A device that counts the reads made of it.
class CountingBuffer : public QBuffer
{
public:
    int reads = 0;

protected:
    // QIODevice fetches data through this virtual, so a count of 0 means that nothing was asked of
    // the buffer, not even a peek.
    qint64 readData(char *data, qint64 maxSize) override
    {
        ++reads;
        return QBuffer::readData(data, maxSize);
    }
};

QByteArray withCount(QByteArray package, int offset, qint32 value)
{
    // Overwrites four bytes in place, so offset + 4 must lie within the package. The parameter is
    // a copy and data() detaches it, which leaves the caller's package and the shared constant
    // unchanged.
    qToBigEndian(value, package.data() + offset);
    return package;
}

} // namespace

class tst_LzmaCoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order and calls a slot ending in _data first to fill
    // the rows for its namesake.
    void decodesPackageData_data();
    void decodesPackageData();
    void unsupportedPropertyBeforeReading();
    void roundTrip_data();
    void roundTrip();
    void decode2NeedsDevices();
    void packageLayout_data();
    void packageLayout();
};

void tst_LzmaCoder::decodesPackageData_data()
{
    QTest::addColumn<int>("compressedSize");
    QTest::addColumn<quint64>("unpackedSize");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("whole") << 17 << quint64(13) << int(LZMACoder::Ok) << kHelloText;
    // The chunk header takes 3 of the 10 bytes, which leaves 7 bytes of text. They are still
    // delivered although the result is an error.
    QTest::newRow("cut to 10 bytes") << 10 << quint64(13) << int(LZMACoder::DataError) << kHelloText.left(7);
    QTest::newRow("stops at the unpacked size") << 17 << quint64(5) << int(LZMACoder::Ok) << kHelloText.left(5);
    // The end mark comes after 13 bytes while 20 were promised, so even a complete stream fails
    // when the size is not reached.
    QTest::newRow("ends before the unpacked size") << 17 << quint64(20) << int(LZMACoder::DataError) << kHelloText;
    QTest::newRow("unknown size ends at the end mark") << 17 << LZMACoder::kUnknownSize << int(LZMACoder::Ok)
                                                       << kHelloText;
    // All 13 bytes come out, but without a known size only the end mark proves that the stream is
    // complete, so its absence is an error.
    QTest::newRow("unknown size without end mark") << 16 << LZMACoder::kUnknownSize << int(LZMACoder::DataError)
                                                   << kHelloText;
}

// The raw LZMA2 of a package decodes to exactly the unpacked size: data that ends early is
// a data error, and nothing past the size is produced.
void tst_LzmaCoder::decodesPackageData()
{
    QFETCH(int, compressedSize);
    QFETCH(quint64, unpackedSize);
    QFETCH(int, result);
    QFETCH(QByteArray, output);
    const QByteArray compressed = kHelloPackage.mid(kHelloDataOffset, compressedSize);
    QByteArray out;
    QCOMPARE(LZMACoder::decodeLzma2(compressed, out, unpackedSize, 0x10), result);
    QCOMPARE(out, output);
}

// A dictionary property above 40 is refused as unsupported before any input is read.
void tst_LzmaCoder::unsupportedPropertyBeforeReading()
{
    CountingBuffer input;
    input.setData(kHelloPackage.mid(kHelloDataOffset));
    QByteArray out;
    QBuffer output(&out);
    QVERIFY(input.open(QIODevice::ReadOnly) && output.open(QIODevice::WriteOnly));
    // 0x29 is 41, the first value past the limit. The stream itself is valid, so the property
    // alone causes the refusal.
    QCOMPARE(LZMACoder::decodeLzma2(&input, &output, 13, 0x29), int(LZMACoder::UnsupportedProperty));
    QCOMPARE(input.reads, 0);
    QVERIFY(out.isEmpty());
}

void tst_LzmaCoder::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("lzma1");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << compressibleText(100000) << false;
    // Random bytes hardly compress, so this row exercises the encoder and decoder on data that
    // stays near its full size: 1048576 bytes, or 16 passes of 64 KiB.
    QTest::newRow("random 1 MB") << randomBytes(1 << 20) << false;
    QTest::newRow("text 1 MB") << compressibleText(1 << 20) << false;
    QTest::newRow("text, LZMA") << compressibleText(300000) << true;
}

// What the encoders make, the decoders give back byte for byte, across many 64 KiB passes.
void tst_LzmaCoder::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, lzma1);
    QByteArray compressed;
    QByteArray decoded;
    if (lzma1) {
        QByteArray properties;
        QCOMPARE(LZMACoder::encodeLzma(data, compressed, properties, 5), int(LZMACoder::Ok));
        QCOMPARE(properties.size(), 5);
        QCOMPARE(LZMACoder::decodeLzma(compressed, decoded, quint64(data.size()), properties), int(LZMACoder::Ok));
    } else {
        // Starts above the valid range, so the check against 40 below also fails if the encoder
        // never writes the property.
        uchar property = 0xff;
        QCOMPARE(LZMACoder::encodeLzma2(data, compressed, &property, 5), int(LZMACoder::Ok));
        QVERIFY(property <= 40);
        QCOMPARE(LZMACoder::decodeLzma2(compressed, decoded, quint64(data.size()), property), int(LZMACoder::Ok));
    }
    // The sizes are compared first because a mismatch then reports both numbers, while the content
    // check only reports true or false.
    QCOMPARE(decoded.size(), data.size());
    QVERIFY(decoded == data);
}

// The device slot refuses to run without devices or size, and the same coder then works.
void tst_LzmaCoder::decode2NeedsDevices()
{
    LZMACoder coder;
    QSignalSpy errors(&coder, &LZMACoder::error);
    QSignalSpy done(&coder, &LZMACoder::done);
    QSignalSpy progress(&coder, &LZMACoder::progress);
    coder.decode2();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toInt(), int(LZMACoder::BadParameter));

    const QByteArray text = compressibleText(500000);
    QByteArray compressed;
    uchar property = 0;
    QCOMPARE(LZMACoder::encodeLzma2(text, compressed, &property, 5), 0);
    QBuffer input(&compressed);
    QByteArray out;
    QBuffer output(&out);
    QVERIFY(input.open(QIODevice::ReadOnly) && output.open(QIODevice::WriteOnly));
    // Devices, property and size must all be set before decode2() runs. The slot returns nothing,
    // so its outcome is read from the signals.
    coder.setDevices(&input, &output);
    coder.setProperty(property);
    coder.setUnpackedSize(text.size());
    coder.decode2();
    // The spies keep counting across both runs: the 1 is the earlier refusal, so the second run
    // added no error.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(done.count(), 1);
    QCOMPARE(progress.last().first().toInt(), 100);
    QVERIFY(out == text);
}

void tst_LzmaCoder::packageLayout_data()
{
    const UpdatePackageMaker maker;
    const QByteArray program = compressibleText(200000);
    const QByteArray good = maker.make(program, QStringLiteral("1.0.16"));
    const int blockCountAt = 5;
    const qint32 blockSize = qFromBigEndian<qint32>(good.constData() + blockCountAt);
    // The block's length is read from the package because the maker decides it. With a 3-byte
    // block the data count would stand at 5 + 4 + 3 = 12.
    const int dataCountAt = blockCountAt + 4 + blockSize;

    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<QByteArray>>("keys");
    QTest::addColumn<int>("status");
    const QList<QByteArray> keys{maker.publicKey()};
    const QString version = QStringLiteral("1.0.16");
    QTest::newRow("signed") << good << version << keys << int(UpdatePackage::Status::Ok);
    // The first key does not fit and the second does, so the reader has to go on past a key that
    // fails.
    QTest::newRow("second key of a rotation") << good << version << QList<QByteArray>{QByteArray(32, 'k'), keys.first()}
                                              << int(UpdatePackage::Status::Ok);
    QTest::newRow("no key configured") << good << version << QList<QByteArray>() << int(UpdatePackage::Status::Unsigned);
    QTest::newRow("offered as another version") << good << "1.0.17" << keys << int(UpdatePackage::Status::BadSignature);
    QTest::newRow("the example package, unsigned") << kHelloPackage << version << keys
                                                   << int(UpdatePackage::Status::Unsigned);
    // The count equals the size of the whole package, but 9 bytes already lie before the block, so
    // it cannot fit.
    QTest::newRow("block overruns the file") << withCount(good, blockCountAt, good.size()) << version << keys
                                             << int(UpdatePackage::Status::Malformed);
    QTest::newRow("negative block") << withCount(good, blockCountAt, -5) << version << keys
                                    << int(UpdatePackage::Status::Malformed);
    QTest::newRow("data overruns the file") << withCount(good, dataCountAt, good.size()) << version << keys
                                            << int(UpdatePackage::Status::Malformed);
    QTest::newRow("cut short") << good.left(good.size() - 100) << version << keys
                               << int(UpdatePackage::Status::Malformed);
    // The same four bytes are -1 as a signed number. The expected TooLarge shows that the size
    // must be taken as unsigned, 4294967295.
    QTest::newRow("claims 4 GB") << withCount(good, 0, qint32(0xffffffff)) << version << keys
                                 << int(UpdatePackage::Status::TooLarge);
    // Every length still fits the file here; the fault shows only in decoding, which yields 200000
    // bytes where 200001 were announced.
    QTest::newRow("claims more than it holds") << withCount(good, 0, program.size() + 1) << version << keys
                                               << int(UpdatePackage::Status::Corrupt);
    // Seven bytes hold the size, the property and only two of the four bytes of the block count.
    QTest::newRow("header cut") << good.left(7) << version << keys << int(UpdatePackage::Status::Malformed);
}

// A package counts only when every length fits the bytes present, the program decodes to
// the announced size and a configured key signed it for the version it is offered as; a
// claim above the cap is refused before anything is decoded.
void tst_LzmaCoder::packageLayout()
{
    QFETCH(QByteArray, package);
    QFETCH(QString, version);
    QFETCH(QList<QByteArray>, keys);
    QFETCH(int, status);
    UpdatePackage::Program program;
    QCOMPARE(int(UpdatePackage::read(package, version, keys, &program)), status);
    if (status == int(UpdatePackage::Status::Ok))
        QVERIFY(QByteArray(program.data(), int(program.size())) == compressibleText(200000));
    else
        QCOMPARE(program.size(), 0);
}

QTEST_GUILESS_MAIN(tst_LzmaCoder)
#include "tst_lzmacoder.moc"
