/*
 * Builds signed update packages in memory, whole or with one chosen fault. make() compresses the
 * program, signs the unpacked form, wraps the signature in a record block and passes the parts to
 * compose(), which lays them out in order.
 */
#include "support/UpdatePackageMaker.h"

#include "runtime/LZMACoder.h"
#include "runtime/UpdatePackage.h"

#include <QtEndian>

#include <openssl/evp.h>

namespace {

EVP_PKEY *newKey()
{
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

QByteArray bigEndian(quint32 value)
{
    char bytes[sizeof(value)];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, sizeof(bytes));
}

} // namespace

UpdatePackageMaker::UpdatePackageMaker()
    : m_key(newKey(), &EVP_PKEY_free)
    , m_otherKey(newKey(), &EVP_PKEY_free)
{
}

UpdatePackageMaker::~UpdatePackageMaker() = default;

QByteArray UpdatePackageMaker::publicKey() const
{
    QByteArray key(UpdatePackage::kPublicKeyBytes, '\0');
    size_t size = size_t(key.size());
    if (!m_key || EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(key.data()), &size) != 1)
        return {};
    return key;
}

QByteArray UpdatePackageMaker::sign(EVP_PKEY *key, const QByteArray &message) const
{
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(UpdatePackage::kSignatureBytes, '\0');
    size_t size = size_t(signature.size());
    // Ed25519 hashes internally, so the digest type stays null and the message goes through in one
    // call. size enters as the buffer's capacity.
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
        return {};
    return signature;
}

QByteArray UpdatePackageMaker::make(const QByteArray &program, const QString &version, Fault fault, int level) const
{
    QByteArray compressed;
    uchar property = 0;
    if (LZMA::LZMACoder::encodeLzma2(program, compressed, &property, level) != 0)
        return {};
    const quint32 size = quint32(program.size());
    // The signature covers the version, the size and the unpacked program, not the compressed
    // bytes.
    QByteArray signedBytes = UpdatePackage::signedPrefix(version, size) + program;
    // Only the signed copy grows; size and compressed still describe the program, so the signature
    // belongs to other bytes.
    if (fault == Fault::OtherBytes)
        signedBytes.append('!');
    const QByteArray signature = sign(fault == Fault::OtherKey ? m_otherKey.get() : m_key.get(), signedBytes);
    // A record the reader does not know comes first: it must be read past.
    QByteArray block = UpdatePackage::record("note", "made by a test");
    if (fault != Fault::Unsigned)
        block += UpdatePackage::record(UpdatePackage::kSignatureTag, signature);
    // Done after signing: one bit of the middle byte changes (0x41 becomes 0x61), while every
    // length stays right.
    if (fault == Fault::FlippedData)
        compressed[compressed.size() / 2] = char(compressed.at(compressed.size() / 2) ^ 0x20);
    return compose(size, property, block, compressed);
}

QByteArray UpdatePackageMaker::compose(quint32 unpackedSize, uchar property, const QByteArray &block,
                                       const QByteArray &compressed)
{
    // The fixed fields take 4 + 1 + 4 + 4 = 13 bytes, so a 10-byte block with 100 compressed bytes
    // gives 123. The block starts at offset 9.
    return bigEndian(unpackedSize) + char(property) + bigEndian(quint32(block.size())) + block
        + bigEndian(quint32(compressed.size())) + compressed;
}
