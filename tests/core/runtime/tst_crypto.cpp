/*
 * Checks the crypto, Base64 and machine GUID helpers against fixed vectors, OpenSSL results and
 * Qt's own functions. Most tests are table-driven: a data slot lists inputs with expected results,
 * and its test slot passes each row through the helper, often in both directions. Padding is
 * pinned on its own first and then through whole encryptions, because it decides which texts come
 * back unchanged. The cipher contexts kept by a thread and the cached GUID are state that outlives
 * a call, so separate tests check that neither leaks into a later result wrongly.
 */
#include "runtime/Base64.h"
#include "runtime/CryptoHelper.h"
#include "runtime/MachineGuidProvider.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// Has the 16 bytes that one CBC block needs. The published vectors for the three key sizes share
// it.
const QByteArray kNistIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray kNistKey128 = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
// The four plaintext blocks of the CBC examples in NIST SP 800-38A, F.2.
const QByteArray kNistPlain = QByteArray::fromHex(
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710");

// WriteOnly truncates, so a second call replaces the old content instead of appending. The data
// reaches the file when QFile is destroyed on return. A failed QVERIFY leaves only this function:
// the failure is recorded, but the caller runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Qt Test calls the private slots in declaration order. A slot with the suffix _data runs before
// its namesake, which then runs once per row. Each QFETCH must use the name and type of a column
// added there, and a row must stream its values in column order.
class tst_Crypto : public QObject
{
    Q_OBJECT

private slots:
    void publishedCbcVectors_data();
    void publishedCbcVectors();
    void cipherResultsDoNotDependOnEarlierCalls();
    void paddedEncryption_data();
    void paddedEncryption();
    void padding_data();
    void padding();
    void unpadding_data();
    void unpadding();
    void roundTripKeepsAllButPaddingLookalikes_data();
    void roundTripKeepsAllButPaddingLookalikes();
    void unusableKeysGiveEmptyResults_data();
    void unusableKeysGiveEmptyResults();
    void hashes_data();
    void hashes();
    void deviceDigestIsTheWholeContents_data();
    void deviceDigestIsTheWholeContents();
    void algorithmTable();
    void base64Encoding_data();
    void base64Encoding();
    void base64DecodingIsQtsLenientOne_data();
    void base64DecodingIsQtsLenientOne();

    void machineGuidFromFile_data();
    void machineGuidFromFile();
    void machineGuidIsComputedOnce();
};

void tst_Crypto::publishedCbcVectors_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    // The expected bytes are four blocks without a padding block, as the plaintext already fills
    // its last block.
    QTest::newRow("AES-128") << "AES128CBC" << kNistKey128
                             << QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d"
                                                    "5086cb9b507219ee95db113a917678b2"
                                                    "73bed6b8e3c1743b7116e69e22229516"
                                                    "3ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("AES-192") << "AES192CBC"
                             << QByteArray::fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b")
                             << QByteArray::fromHex("4f021db243bc633d7178183a9fa071e8"
                                                    "b4d9ada9ad7dedf4e5e738763f69145a"
                                                    "571b242012fb7ae07fa9baac3df102e0"
                                                    "08b0e27988598881d920a9e64f5615cd");
    QTest::newRow("AES-256") << "AES256CBC"
                             << QByteArray::fromHex("603deb1015ca71be2b73aef0857d7781"
                                                    "1f352c073b6108d72d9810a30914dff4")
                             << QByteArray::fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                                    "9cfc4e967edb808d679f777bc6702c7d"
                                                    "39f23369a9d9bacfa530e26304231461"
                                                    "b2eb05e2c39be9fcda6c19078c6a9d1b");
}

void tst_Crypto::publishedCbcVectors()
{
    QFETCH(QString, algorithm);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // 64 bytes: a multiple of 16, so the system's padding adds nothing.
    QCOMPARE(CryptoHelper::encryptString(kNistPlain, key, kNistIv, algorithm), cipher);
    // The plaintext's last byte is 0x10, which could be a pad count of 16. The byte before it is
    // 0x37, so the last block is no run of 0x10 and unpadding must leave all 64 bytes.
    QCOMPARE(CryptoHelper::decryptString(cipher, key, kNistIv, algorithm), kNistPlain);
    // Only the leading key-length bytes of the key and 16 bytes of the IV count.
    QCOMPARE(CryptoHelper::encryptString(kNistPlain, key + "extra", kNistIv + "extra", algorithm),
             cipher);
}

// A thread keeps its cipher contexts set up with the last key: whatever keys, IVs and
// directions came before on the thread, each result is the one a fresh thread computes, and
// the published vector's later blocks follow under its first cipher block as the IV.
void tst_Crypto::cipherResultsDoNotDependOnEarlierCalls()
{
    const QByteArray nistCipher = QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d"
                                                      "5086cb9b507219ee95db113a917678b2"
                                                      "73bed6b8e3c1743b7116e69e22229516"
                                                      "3ff1caa1681fac09120eca307586e1a7");
    // 24 bytes, so the same array serves as an AES-192 key and, by its first 16 bytes, as an
    // AES-128 key.
    const QByteArray otherKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617");
    struct Step {
        QByteArray key;
        QByteArray iv;
        int algorithm;
        bool encrypting;
        QByteArray input;
    };
    // Neighbouring steps differ in one or more of IV, direction, key and algorithm. The fourth and
    // fifth share key bytes and IV but not the key length, so a context matched by key bytes alone
    // would give a wrong result. The checks after the loop pick steps by index, so new ones belong
    // at the end.
    const Step steps[] = {
        {kNistKey128, kNistIv, CryptoHelper::AES128CBC, true, kNistPlain},
        {kNistKey128, nistCipher.left(16), CryptoHelper::AES128CBC, true, kNistPlain.mid(16)},
        {kNistKey128, nistCipher.left(16), CryptoHelper::AES128CBC, false, nistCipher.mid(16)},
        {otherKey, kNistIv, CryptoHelper::AES128CBC, true, kNistPlain},
        {otherKey, kNistIv, CryptoHelper::AES192CBC, true, kNistPlain},
        {kNistKey128, kNistIv, CryptoHelper::AES128CBC, false, nistCipher},
        {otherKey, nistCipher.left(16), CryptoHelper::AES192CBC, false, nistCipher},
        {kNistKey128, kNistIv, CryptoHelper::AES128CBC, true, QByteArray("short")},
    };
    const auto run = [](const Step &step) {
        return step.encrypting ? CryptoHelper::encrypt(step.input, step.key, step.iv, step.algorithm)
                               : CryptoHelper::decrypt(step.input, step.key, step.iv, step.algorithm);
    };
    for (const Step &step : steps) {
        const QByteArray here = run(step);
        QByteArray fresh;
        // The new thread starts without contexts from earlier steps. The join must come before the
        // comparison, since it guarantees that the write to fresh is finished and visible here.
        std::thread([&] { fresh = run(step); }).join();
        // Failure is reported as an empty result, so two failed calls would compare equal without
        // this check. Even the step that decrypts with the wrong key gives bytes: unpadding can
        // take at most 16 of its 64.
        QVERIFY(!here.isEmpty());
        QCOMPARE(here, fresh);
    }
    // CBC mixes each block with the cipher block before it. Starting at plaintext block two with
    // cipher block one as the IV therefore gives published blocks two to four, 48 bytes.
    QCOMPARE(run(steps[1]), nistCipher.mid(16));
    QCOMPARE(run(steps[2]), kNistPlain.mid(16));
    QCOMPARE(run(steps[5]), kNistPlain);
}

void tst_Crypto::paddedEncryption_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Computed independently with the openssl command line (its PKCS#7 padding agrees
    // with ours below 16 bytes and for lengths that are no multiple of 16).
    QTest::newRow("empty becomes one block")
        << QByteArray() << QByteArray::fromHex("c84af0b613435d5d9182801a9bd9320b");
    QTest::newRow("20 bytes become 32")
        << QByteArray("0123456789abcdefghij")
        << QByteArray::fromHex("64768548007aef9f3d258e5c34cdc21b7dde6db3114cbee337aea80040411af9");
    // Standard PKCS#7 would add a whole block here. This format adds none, so the result is just
    // the first published cipher block.
    QTest::newRow("16 bytes stay 16")
        << kNistPlain.left(16) << QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d");
}

void tst_Crypto::paddedEncryption()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    QCOMPARE(CryptoHelper::encrypt(plain, kNistKey128, kNistIv, CryptoHelper::AES128CBC), cipher);
    // The 16-byte row carries no padding, yet it reads back whole: its last byte is 0x2a, or 42,
    // which is above the largest pad count of 16.
    QCOMPARE(CryptoHelper::decrypt(cipher, kNistKey128, kNistIv, CryptoHelper::AES128CBC), plain);
}

void tst_Crypto::padding_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("padded");
    // Empty input is the one multiple of 16 that gets padding, so that there is a block to
    // encrypt.
    QTest::newRow("empty gets a whole block") << QByteArray() << QByteArray(16, 0x10);
    QTest::newRow("one byte") << QByteArray("a") << QByteArray("a") + QByteArray(15, 0x0f);
    QTest::newRow("15 bytes") << QByteArray(15, 'a') << QByteArray(15, 'a') + QByteArray(1, 0x01);
    QTest::newRow("16 bytes unchanged") << QByteArray(16, 'a') << QByteArray(16, 'a');
    // The fill is 32 - 17 = 15 bytes, each holding the count 15 (0x0f).
    QTest::newRow("17 bytes fill to 32") << QByteArray(17, 'a') << QByteArray(17, 'a') + QByteArray(15, 0x0f);
    QTest::newRow("31 bytes add one") << QByteArray(31, 'a') << QByteArray(31, 'a') + QByteArray(1, 0x01);
    QTest::newRow("48 bytes unchanged") << QByteArray(48, 'a') << QByteArray(48, 'a');
}

void tst_Crypto::padding()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, padded);
    QCOMPARE(CryptoHelper::pad(input), padded);
}

void tst_Crypto::unpadding_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("unpadded");
    QTest::newRow("a whole pad block") << QByteArray(16, 0x10) << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The last three bytes look like a valid run of three. Only the length, 15, shows that this is
    // not padded data.
    QTest::newRow("no multiple of 16") << QByteArray(15, 0x03) << QByteArray(15, 0x03);
    QTest::newRow("three of three") << QByteArray(13, 'a') + QByteArray(3, 0x03) << QByteArray(13, 'a');
    // The last byte asks for three bytes of 0x03, but the third from the end is 0x02, so nothing
    // is removed.
    QTest::newRow("run broken") << QByteArray(12, 'a') + "\x03\x02\x03\x03" << QByteArray(12, 'a') + "\x03\x02\x03\x03";
    QTest::newRow("zero is no count") << QByteArray(15, 'a') + QByteArray(1, 0) << QByteArray(15, 'a') + QByteArray(1, 0);
    // 17 would fit into the 32 bytes, but a pad never exceeds one block, so the limit is 16 and
    // not the data's length.
    QTest::newRow("17 is too large") << QByteArray(31, 'a') + QByteArray(1, 17) << QByteArray(31, 'a') + QByteArray(1, 17);
    // 0xf0 is -16 as a signed char and 240 as an unsigned one. Either way it lies outside 1 to 16.
    QTest::newRow("negative byte") << QByteArray(16, char(0xf0)) << QByteArray(16, char(0xf0));
    // One block of padding goes and the block of text before it stays: unpadding runs once, not
    // until no run is left.
    QTest::newRow("count in the second block") << QByteArray(16, 'a') + QByteArray(16, 0x10) << QByteArray(16, 'a');
}

void tst_Crypto::unpadding()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, unpadded);
    QCOMPARE(CryptoHelper::unpad(input), unpadded);
}

void tst_Crypto::roundTripKeepsAllButPaddingLookalikes_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("readBack");
    QTest::newRow("json text") << QByteArray("{\"seed\":\"x\"}") << QByteArray("{\"seed\":\"x\"}");
    QTest::newRow("32 printable bytes") << QByteArray(32, 'z') << QByteArray(32, 'z');
    // Three bytes get 13 bytes of 0x0d. Only those are removed, so the data's own final 0x10 is
    // not taken for a count.
    QTest::newRow("binary not ending in a run") << QByteArray::fromHex("00ff10") << QByteArray::fromHex("00ff10");
    // Unpadded and ending like padding: the known limit of the stored format.
    QTest::newRow("16 bytes ending in 02 02") << QByteArray(14, 'a') + "\x02\x02" << QByteArray(14, 'a');
}

void tst_Crypto::roundTripKeepsAllButPaddingLookalikes()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, readBack);
    // 32 bytes suffice for all three algorithms; AES-128 and AES-192 use the first 16 and 24.
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    for (int algorithm : {CryptoHelper::AES128CBC, CryptoHelper::AES192CBC, CryptoHelper::AES256CBC}) {
        const QByteArray cipher = CryptoHelper::encrypt(plain, key, iv, algorithm);
        // The cipher text is exactly as long as the padded text, so no second padding is added
        // below: 12 bytes of JSON give 16, and 32 bytes stay 32.
        QCOMPARE(cipher.size(), CryptoHelper::pad(plain).size());
        QCOMPARE(CryptoHelper::decrypt(cipher, key, iv, algorithm), readBack);
    }
}

void tst_Crypto::unusableKeysGiveEmptyResults_data()
{
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("data");
    // The data is a whole block in each row, so an empty result can come only from the algorithm,
    // key or IV. The enumerators are cast because a streamed value must have the column's exact
    // type, int.
    QTest::newRow("hash index") << int(CryptoHelper::SHA1) << QByteArray(16, 'k') << QByteArray(16, 'i') << QByteArray(16, 'd');
    QTest::newRow("index out of table") << 9 << QByteArray(16, 'k') << QByteArray(16, 'i') << QByteArray(16, 'd');
    QTest::newRow("key one byte short") << int(CryptoHelper::AES128CBC) << QByteArray(15, 'k') << QByteArray(16, 'i') << QByteArray(16, 'd');
    QTest::newRow("256-bit key given 16 bytes") << int(CryptoHelper::AES256CBC) << QByteArray(16, 'k') << QByteArray(16, 'i') << QByteArray(16, 'd');
    QTest::newRow("empty key") << int(CryptoHelper::AES128CBC) << QByteArray() << QByteArray(16, 'i') << QByteArray(16, 'd');
    QTest::newRow("short IV") << int(CryptoHelper::AES128CBC) << QByteArray(16, 'k') << QByteArray(8, 'i') << QByteArray(16, 'd');
}

void tst_Crypto::unusableKeysGiveEmptyResults()
{
    QFETCH(int, algorithm);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, data);
    QVERIFY(CryptoHelper::encrypt(data, key, iv, algorithm).isEmpty());
    QVERIFY(CryptoHelper::decrypt(data, key, iv, algorithm).isEmpty());
    // A ciphertext that is no whole number of blocks never decrypts.
    QVERIFY(CryptoHelper::decrypt(QByteArray(17, 'd'), QByteArray(32, 'k'), QByteArray(16, 'i'),
                                  CryptoHelper::AES128CBC).isEmpty());
}

void tst_Crypto::hashes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("SHA1 abc") << "SHA1" << QByteArray("abc")
                              << QByteArray::fromHex("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("SHA1 empty") << "SHA1" << QByteArray()
                                << QByteArray::fromHex("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QTest::newRow("SHA256 abc") << "SHA256" << QByteArray("abc")
                                << QByteArray::fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("SHA512 abc") << "SHA512" << QByteArray("abc")
                                << QByteArray::fromHex("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                                       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // An empty digest means that the name was refused. It can't be confused with the hash of empty
    // data, which is 20 bytes for SHA1.
    QTest::newRow("names are case-sensitive") << "sha1" << QByteArray("abc") << QByteArray();
    QTest::newRow("an AES name is no hash") << "AES128CBC" << QByteArray("abc") << QByteArray();
    QTest::newRow("unknown name") << "MD5" << QByteArray("abc") << QByteArray();
}

void tst_Crypto::hashes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, digest);
    QCOMPARE(CryptoHelper::hash(data, name), digest);
    // Looking the index up first must agree with hashing by name, also for refused names, whose
    // index has to give an empty digest too.
    QCOMPARE(CryptoHelper::hash(data, CryptoHelper::algorithmIndex(name)), digest);
}

void tst_Crypto::deviceDigestIsTheWholeContents_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    // Past one read block, so that the blocks are joined.
    QByteArray large(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    // i * 31 alone repeats every 256 bytes. The shifted term moves the pattern on by one every
    // 2048 bytes: byte 0 is 0, byte 2048 is 1.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + (i >> 11));
    QTest::newRow("several blocks") << large;
}

// Pins the digest of a file read in blocks: the same as the digest of its whole contents,
// so a file's hash never needs the file in memory.
void tst_Crypto::deviceDigestIsTheWholeContents()
{
    QFETCH(QByteArray, data);
    // QBuffer works on the array it is pointed at, so data must outlive both buffers and stay
    // unchanged.
    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(CryptoHelper::sha1(&device), CryptoHelper::hash(data, CryptoHelper::SHA1));
    // This buffer is never opened. The result must be empty and not the digest of no data, or a
    // failed read would pass for an empty file.
    QBuffer closed(&data);
    QCOMPARE(CryptoHelper::sha1(&closed), QByteArray());
}

void tst_Crypto::algorithmTable()
{
    // The six listed names take the indexes up to 5, so 6, one past the end, stands for an unknown
    // name. Lower case is unknown here.
    QCOMPARE(CryptoHelper::algorithmIndex("sha1"), 6);
    QCOMPARE(CryptoHelper::algorithmIndex("SHA512"), 2);
    QCOMPARE(CryptoHelper::algorithmIndex("AES256CBC"), 5);
    QCOMPARE(CryptoHelper::keyLength("AES128CBC"), 16);
    QCOMPARE(CryptoHelper::keyLength("AES192CBC"), 24);
    QCOMPARE(CryptoHelper::keyLength(5), 32);
    // A length of 0 marks a hash or an index outside the table as having no key.
    QCOMPARE(CryptoHelper::keyLength("SHA256"), 0);
    QCOMPARE(CryptoHelper::keyLength(-1), 0);
    QCOMPARE(CryptoHelper::hashAlgorithms(), QStringList({"SHA1", "SHA256", "SHA512"}));
    QCOMPARE(CryptoHelper::encryptionAlgorithms(), QStringList({"AES128CBC", "AES192CBC", "AES256CBC"}));
}

void tst_Crypto::base64Encoding_data()
{
    QTest::addColumn<QByteArray>("data");
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte, two pads") << QByteArray("a");
    QTest::newRow("two bytes, one pad") << QByteArray("ab");
    QTest::newRow("three bytes, no pad") << QByteArray("abc");
    QTest::newRow("every byte value") << everyByte;
    // 4 * 256 + 2 = 1026 bytes, a multiple of 3, so this row ends without padding, while the
    // 256-byte row leaves one byte over and ends in two pads.
    QTest::newRow("a kilobyte value") << everyByte.repeated(4).append("xy");
}

void tst_Crypto::base64Encoding()
{
    QFETCH(QByteArray, data);
    QCOMPARE(Base64::encode(data), data.toBase64());
    // Decoding starts from Qt's text and not from our own encoder's, so matching mistakes in both
    // directions can't cancel out.
    QCOMPARE(Base64::decode(data.toBase64()), data);
}

// There is no column for the result: the test asks Qt for it at run time, so malformed text must
// decode exactly as Qt decodes it.
void tst_Crypto::base64DecodingIsQtsLenientOne_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("canonical") << QByteArray("YWJjZGVm");
    QTest::newRow("two pads") << QByteArray("YQ==");
    // Y and R hold the bits 011000 010001. The first eight make "a" and the last four, 0001, are
    // dropped, so this reads the same as YQ==.
    QTest::newRow("bits past the last byte") << QByteArray("YR==");
    // Six characters carry 36 bits: four bytes, "abcd", and four bits left over.
    QTest::newRow("no padding on a partial group") << QByteArray("YWJjZA");
    QTest::newRow("line break") << QByteArray("YWJj\nZGVm");
    QTest::newRow("padding inside") << QByteArray("YQ==YWJj");
    // One character has only six bits, too few for a byte.
    QTest::newRow("three pads") << QByteArray("Y===");
    QTest::newRow("only pads") << QByteArray("====");
    QTest::newRow("stray character in the last group") << QByteArray("YWJjZ*==");
    QTest::newRow("byte outside ASCII") << QByteArray("YW\xffj");
    // Qt's default alphabet uses + and /, so it skips these characters and nothing is left to
    // decode.
    QTest::newRow("URL alphabet") << QByteArray("-_-_");
}

void tst_Crypto::base64DecodingIsQtsLenientOne()
{
    QFETCH(QByteArray, text);
    QCOMPARE(Base64::decode(text), QByteArray::fromBase64(text));
}

void tst_Crypto::machineGuidFromFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("guid");
    // 32 hex digits and the line break: all 33 bytes are hashed.
    QTest::newRow("fixture file") << TestSupport::dataDir() + "/fixtures/machine-id"
                                  << "ba12788a918772d481bb11b5ecc8e5fd07ed6b83";
    QTest::newRow("missing file") << TestSupport::dataDir() + "/fixtures/no-such-machine-id"
                                  << "3bbfc5cf3959e8d43d8604a9c804dd0fdc523ec7";
    // A directory can't be opened as a file for reading. It gives the same GUID as a missing file,
    // which is also the one the next test expects for an empty file.
    QTest::newRow("unreadable path") << TestSupport::dataDir() + "/fixtures"
                                     << "3bbfc5cf3959e8d43d8604a9c804dd0fdc523ec7";
}

void tst_Crypto::machineGuidFromFile()
{
    QFETCH(QString, path);
    QFETCH(QString, guid);
    // The path is shared by the whole process. Setting it must also drop the GUID cached for the
    // previous row, or the second row would still get the first one's.
    MachineGuidProvider::setMachineIdPath(path);
    QCOMPARE(MachineGuidProvider::getMachineGuid(), guid);
    // Reads and hashes the file directly, so the cached answer is checked against a fresh
    // computation.
    QCOMPARE(MachineGuidProvider::hashMachineId(MachineGuidProvider::readMachineId()), guid);
}

void tst_Crypto::machineGuidIsComputedOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    writeFile(path, "");
    MachineGuidProvider::setMachineIdPath(path);
    const QString empty = MachineGuidProvider::getMachineGuid();
    QCOMPARE(empty, QString("3bbfc5cf3959e8d43d8604a9c804dd0fdc523ec7"));
    writeFile(path, "0123456789abcdef0123456789abcdef\n");
    // The file now holds 33 bytes, but the path was not set again, so the GUID computed from the
    // empty file must stay.
    QCOMPARE(MachineGuidProvider::getMachineGuid(), empty);
    // Reading the id is not cached: it returns the new content, line break included. This also
    // proves that the second write arrived, so the unchanged GUID above is due to the cache.
    QCOMPARE(MachineGuidProvider::readMachineId(), QByteArray("0123456789abcdef0123456789abcdef\n"));
}

// Generates a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_Crypto)
#include "tst_crypto.moc"
