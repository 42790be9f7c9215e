/*
 * Reads a compressed program package and hands the program out only when one of the given public
 * keys verifies its signature. readFile bounds the file's size and passes the bytes to read, which
 * walks the fields with Cursor, finds the signature record, decodes the program behind a prefix
 * made of a context word, the version and the size, and verifies that whole buffer. The caller's
 * Program is written only on Ok. signedPrefix and record produce the byte layouts that the reading
 * side expects.
 */
#include "runtime/UpdatePackage.h"

#include "runtime/LZMACoder.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace {

const QByteArray kContextWord = QByteArrayLiteral("Kelvani+ update program");
constexpr int kTagBytes = 4;
constexpr int kCountBytes = 4;
// Four bytes of big-endian unpacked size, then one property byte for the decoder.
constexpr int kHeaderBytes = 4 + 1;

// Walks the package's fields, each length checked against what is left.
class Cursor
{
public:
    explicit Cursor(const QByteArray &bytes) : m_bytes(bytes) {}

    bool take(int size, QByteArray *out)
    {
        // Compared with what is left instead of adding to the position, which could overflow. At
        // position 4 of 10 bytes, a size of 7 exceeds the remaining 6 and is refused, with nothing
        // moved.
        if (size < 0 || size > m_bytes.size() - m_position)
            return false;
        // A view, not a copy: the package may be hundreds of megabytes.
        *out = QByteArray::fromRawData(m_bytes.constData() + m_position, size);
        m_position += size;
        return true;
    }
    // A negative count is passed on as read; the take() that follows refuses it.
    bool takeCount(qint32 *count)
    {
        QByteArray field;
        if (!take(kCountBytes, &field))
            return false;
        *count = qFromBigEndian<qint32>(field.constData());
        return true;
    }

private:
    // Held by reference: the bytes must outlive the cursor and the views taken from it.
    const QByteArray &m_bytes;
    int m_position = 0;
};

// The value of the first record with this tag in the block; empty when absent or cut short.
QByteArray findRecord(const QByteArray &block, const QByteArray &tag)
{
    Cursor cursor(block);
    QByteArray recordTag;
    qint32 length = 0;
    QByteArray value;
    while (cursor.take(kTagBytes, &recordTag) && cursor.takeCount(&length)) {
        if (!cursor.take(length, &value))
            return {};
        if (recordTag == tag)
            return value;
    }
    return {};
}

bool verifiedBy(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &message)
{
    // A key of the wrong size simply does not match, so the remaining keys are still tried.
    if (publicKey.size() != UpdatePackage::kPublicKeyBytes)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally, so no digest is named, and the message must be given whole in a
    // single call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means verified; OpenSSL reports a mismatch as 0 and other errors as different values,
    // and all of those count as refused.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace

const QByteArray UpdatePackage::kSignatureTag = QByteArrayLiteral("ESIG");

UpdatePackage::Status UpdatePackage::read(const QByteArray &package, const QString &version,
                                          const QList<QByteArray> &publicKeys, Program *program,
                                          quint32 maxUnpacked)
{
    Cursor cursor(package);
    QByteArray header;
    qint32 blockSize = 0;
    QByteArray block;
    qint32 compressedSize = 0;
    QByteArray compressed;
    // The order of the calls is the package layout, and || stops at the first failure, so a length
    // is used only after it was read. With both parts empty a package is 5 + 4 + 4 = 13 bytes.
    if (!cursor.take(kHeaderBytes, &header) || !cursor.takeCount(&blockSize) || !cursor.take(blockSize, &block)
        || !cursor.takeCount(&compressedSize) || !cursor.take(compressedSize, &compressed))
        return Status::Malformed;
    const quint32 unpackedSize = qFromBigEndian<quint32>(header.constData());
    const uchar property = uchar(header.at(4));
    // Checked before memory is reserved for the program. The caller's limit can tighten
    // kMaxUnpackedBytes but not raise it.
    if (unpackedSize > maxUnpacked || unpackedSize > kMaxUnpackedBytes)
        return Status::TooLarge;
    const QByteArray signature = findRecord(block, kSignatureTag);
    // Decided before the costly decoding; an empty key list also ends here, as nothing could
    // verify the signature.
    if (signature.size() != kSignatureBytes || publicKeys.isEmpty())
        return Status::Unsigned;

    // The program is decoded behind its signed prefix, so that the signature is checked
    // over one buffer without a second copy of the program.
    Program decoded;
    decoded.signedBytes = signedPrefix(version, unpackedSize);
    // Where the prefix ends and the program begins within signedBytes.
    decoded.offset = decoded.signedBytes.size();
    decoded.signedBytes.reserve(decoded.offset + int(unpackedSize));
    QBuffer input;
    input.setData(compressed);
    QBuffer output(&decoded.signedBytes);
    // Append puts the decoder's output after the prefix; a plain write would start at position 0,
    // over it.
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly | QIODevice::Append))
        return Status::Corrupt;
    if (LZMA::LZMACoder::decodeLzma2(&input, &output, unpackedSize, property) != LZMA::LZMACoder::Ok
        || decoded.size() != qint64(unpackedSize))
        return Status::Corrupt;
    // One matching key is enough, whatever its place in the list.
    for (const QByteArray &key : publicKeys) {
        if (verifiedBy(key, signature, decoded.signedBytes)) {
            *program = std::move(decoded);
            return Status::Ok;
        }
    }
    return Status::BadSignature;
}

UpdatePackage::Status UpdatePackage::readFile(const QString &path, const QString &version,
                                              const QList<QByteArray> &publicKeys, Program *program)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Malformed;
    // Tested before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxPackageBytes)
        return Status::TooLarge;
    const QByteArray package = file.readAll();
    // readAll does not report an error itself; a short result is how a failed read shows.
    if (package.size() != file.size())
        return Status::Malformed;
    return read(package, version, publicKeys, program);
}

// Version "1.2" and size 258 give the context word, a zero byte, "1.2", a zero byte, then 00 00 01
// 02. A package signed for another version therefore fails verification.
QByteArray UpdatePackage::signedPrefix(const QString &version, quint32 unpackedSize)
{
    QByteArray prefix = kContextWord;
    prefix.append('\0').append(version.toUtf8()).append('\0');
    char size[sizeof(quint32)];
    qToBigEndian(unpackedSize, size);
    return prefix.append(size, int(sizeof(size)));
}

// A 3-byte value makes 4 + 4 + 3 = 11 bytes. The tag needs at least four bytes: a longer one is
// cut, a shorter one is not padded and would shift the fields findRecord reads.
QByteArray UpdatePackage::record(const QByteArray &tag, const QByteArray &value)
{
    char length[kCountBytes];
    qToBigEndian(qint32(value.size()), length);
    return tag.left(kTagBytes) + QByteArray(length, kCountBytes) + value;
}

QString UpdatePackage::statusName(Status status)
{
    // Without a default case, compilers can warn when a new Status has no name here.
    switch (status) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::Malformed:
        return QStringLiteral("malformed");
    case Status::TooLarge:
        return QStringLiteral("too large");
    case Status::Corrupt:
        return QStringLiteral("corrupt data");
    case Status::Unsigned:
        return QStringLiteral("unsigned");
    case Status::BadSignature:
        return QStringLiteral("signature refused");
    }
    return {};
}
