#include "runtime/CryptoHelper.h"

#include <QIODevice>

#include <openssl/evp.h>

#include <memory>

namespace {

struct AlgorithmRow {
    const char *name;
    int keyLength;      // AES only
    const char *digest; // the provider's name of the hash; hashes only
    const char *cipher; // the provider's name of the AES-CBC cipher
};

// Indexed by CryptoHelper::Algorithm; its order is also the advertised order.
const AlgorithmRow kAlgorithms[] = {
    {"SHA1", 0, "SHA1", nullptr},
    {"SHA256", 0, "SHA256", nullptr},
    {"SHA512", 0, "SHA512", nullptr},
    {"AES128CBC", 16, nullptr, "AES-128-CBC"},
    {"AES192CBC", 24, nullptr, "AES-192-CBC"},
    {"AES256CBC", 32, nullptr, "AES-256-CBC"},
};
const int kAlgorithmCount = int(sizeof(kAlgorithms) / sizeof(kAlgorithms[0]));

bool isHash(int algorithm)
{
    return algorithm >= CryptoHelper::SHA1 && algorithm <= CryptoHelper::SHA512;
}

bool isCipher(int algorithm)
{
    return algorithm >= CryptoHelper::AES128CBC && algorithm <= CryptoHelper::AES256CBC;
}

QStringList namesBetween(int first, int last)
{
    QStringList names;
    for (int index = first; index <= last; ++index)
        names << QLatin1String(kAlgorithms[index].name);
    return names;
}

// A file's digest is read in blocks of this size.
constexpr int kDeviceBlockBytes = 1024 * 1024;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

struct CipherDeleter {
    void operator()(EVP_CIPHER *cipher) const { EVP_CIPHER_free(cipher); }
};
struct DigestDeleter {
    void operator()(EVP_MD *digest) const { EVP_MD_free(digest); }
};

// The provider's hashes use the processor's SHA instructions where it has them, which the
// emoji caches' start-up check depends on; each is fetched once per process.
const EVP_MD *digestFor(int algorithm)
{
    static const std::unique_ptr<EVP_MD, DigestDeleter> digests[] = {
        std::unique_ptr<EVP_MD, DigestDeleter>(
            EVP_MD_fetch(nullptr, kAlgorithms[CryptoHelper::SHA1].digest, nullptr)),
        std::unique_ptr<EVP_MD, DigestDeleter>(
            EVP_MD_fetch(nullptr, kAlgorithms[CryptoHelper::SHA256].digest, nullptr)),
        std::unique_ptr<EVP_MD, DigestDeleter>(
            EVP_MD_fetch(nullptr, kAlgorithms[CryptoHelper::SHA512].digest, nullptr)),
    };
    return digests[algorithm - CryptoHelper::SHA1].get();
}
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// Fetching a cipher from the provider is costly; each is fetched once per process.
const EVP_CIPHER *cipherFor(int algorithm)
{
    static const std::unique_ptr<EVP_CIPHER, CipherDeleter> ciphers[] = {
        std::unique_ptr<EVP_CIPHER, CipherDeleter>(
            EVP_CIPHER_fetch(nullptr, kAlgorithms[CryptoHelper::AES128CBC].cipher, nullptr)),
        std::unique_ptr<EVP_CIPHER, CipherDeleter>(
            EVP_CIPHER_fetch(nullptr, kAlgorithms[CryptoHelper::AES192CBC].cipher, nullptr)),
        std::unique_ptr<EVP_CIPHER, CipherDeleter>(
            EVP_CIPHER_fetch(nullptr, kAlgorithms[CryptoHelper::AES256CBC].cipher, nullptr)),
    };
    return ciphers[algorithm - CryptoHelper::AES128CBC].get();
}

// AES-CBC over whole blocks, without any padding of the cipher's own.
QByteArray cbc(const QByteArray &blocks, const QByteArray &key, const QByteArray &iv,
               int algorithm, bool encrypting)
{
    if (!isCipher(algorithm))
        return QByteArray();
    const int keyLength = kAlgorithms[algorithm].keyLength;
    if (key.size() < keyLength || iv.size() < CryptoHelper::kBlockSize
        || blocks.size() % CryptoHelper::kBlockSize != 0)
        return QByteArray();
    const EVP_CIPHER *cipher = cipherFor(algorithm);
    // One context per thread, set up afresh by every call.
    thread_local const std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!cipher || !context)
        return QByteArray();

    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex2(context.get(), cipher, keyBytes, ivBytes, encrypting ? 1 : 0, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        return QByteArray();

    QByteArray output(blocks.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written,
                         reinterpret_cast<const unsigned char *>(blocks.constData()), blocks.size()) != 1
        || EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1
        || written + finalWritten != blocks.size())
        return QByteArray();
    return output;
}

// The length of data without the trailing run that unpadding removes.
int unpaddedLength(const QByteArray &data)
{
    if (data.isEmpty() || data.size() % CryptoHelper::kBlockSize != 0)
        return data.size();
    const int count = static_cast<signed char>(data.back());
    if (count < 1 || count > CryptoHelper::kBlockSize)
        return data.size();
    for (int index = data.size() - count; index < data.size(); ++index) {
        if (data.at(index) != char(count))
            return data.size();
    }
    return data.size() - count;
}

} // namespace

int CryptoHelper::algorithmIndex(const QString &name)
{
    for (int index = 0; index < kAlgorithmCount; ++index) {
        if (name == QLatin1String(kAlgorithms[index].name))
            return index;
    }
    return Unknown;
}

int CryptoHelper::keyLength(int algorithm)
{
    return isCipher(algorithm) ? kAlgorithms[algorithm].keyLength : 0;
}

int CryptoHelper::keyLength(const QString &name)
{
    return keyLength(algorithmIndex(name));
}

QByteArray CryptoHelper::hash(const QByteArray &data, int type)
{
    if (!isHash(type))
        return QByteArray();
    const EVP_MD *digest = digestFor(type);
    QByteArray result(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!digest
        || EVP_Digest(data.constData(), size_t(data.size()),
                      reinterpret_cast<unsigned char *>(result.data()), &length, digest, nullptr) != 1)
        return QByteArray();
    result.truncate(int(length));
    return result;
}

QByteArray CryptoHelper::hash(const QByteArray &data, const QString &name)
{
    return hash(data, algorithmIndex(name));
}

QByteArray CryptoHelper::sha1(QIODevice *device)
{
    const std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!device || !context || EVP_DigestInit_ex(context.get(), digestFor(SHA1), nullptr) != 1)
        return QByteArray();
    QByteArray block(kDeviceBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = device->read(block.data(), block.size());
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(read)) != 1)
            return QByteArray();
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length) != 1)
        return QByteArray();
    digest.resize(int(length));
    return digest;
}

QByteArray CryptoHelper::pad(const QByteArray &data)
{
    const int length = data.size();
    const int count = length <= kBlockSize ? kBlockSize - length
                                           : (kBlockSize - length % kBlockSize) % kBlockSize;
    QByteArray padded = data;
    padded.append(count, char(count));
    return padded;
}

QByteArray CryptoHelper::unpad(const QByteArray &data)
{
    return data.left(unpaddedLength(data));
}

QByteArray CryptoHelper::encrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv,
                                 int algorithm)
{
    return cbc(pad(data), key, iv, algorithm, true);
}

QByteArray CryptoHelper::decrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv,
                                 int algorithm)
{
    // Cut in place: the plaintext is not copied once more just to drop its padding.
    QByteArray plain = cbc(data, key, iv, algorithm, false);
    plain.truncate(unpaddedLength(plain));
    return plain;
}

QByteArray CryptoHelper::encryptString(const QByteArray &data, const QByteArray &key,
                                       const QByteArray &iv, const QString &name)
{
    return encrypt(data, key, iv, algorithmIndex(name));
}

QByteArray CryptoHelper::decryptString(const QByteArray &data, const QByteArray &key,
                                       const QByteArray &iv, const QString &name)
{
    return decrypt(data, key, iv, algorithmIndex(name));
}

QStringList CryptoHelper::hashAlgorithms()
{
    return namesBetween(SHA1, SHA512);
}

QStringList CryptoHelper::encryptionAlgorithms()
{
    return namesBetween(AES128CBC, AES256CBC);
}
