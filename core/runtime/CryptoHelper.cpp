#include "runtime/CryptoHelper.h"

#include <QIODevice>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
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

// A file's digest is read in blocks of this size; a part of known length (a cache file
// checked beside the start) in smaller ones, which the allocator keeps for reuse.
constexpr int kDeviceBlockBytes = 1024 * 1024;
constexpr qint64 kPartBlockBytes = 64 * 1024;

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

// One context per thread and direction, which keeps the key schedule of the last key it was
// given: a database encrypts every value under one key, and setting a key up costs more than
// a short value's blocks. Only the IV is set again when the algorithm and key are the same.
struct KeyedContext {
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context{EVP_CIPHER_CTX_new()};
    int algorithm = CryptoHelper::Unknown;
    unsigned char key[32] = {};

    ~KeyedContext() { OPENSSL_cleanse(key, sizeof key); }

    bool start(int cipherAlgorithm, const unsigned char *keyBytes, int keyLength, const unsigned char *iv,
               bool encrypting)
    {
        if (!context)
            return false;
        const bool sameKey = algorithm == cipherAlgorithm && CRYPTO_memcmp(key, keyBytes, size_t(keyLength)) == 0;
        if (sameKey)
            return EVP_CipherInit_ex2(context.get(), nullptr, nullptr, iv, encrypting ? 1 : 0, nullptr) == 1;
        algorithm = CryptoHelper::Unknown;
        const EVP_CIPHER *cipher = cipherFor(cipherAlgorithm);
        if (!cipher || EVP_CipherInit_ex2(context.get(), cipher, keyBytes, iv, encrypting ? 1 : 0, nullptr) != 1
            || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
            return false;
        algorithm = cipherAlgorithm;
        std::memcpy(key, keyBytes, size_t(keyLength));
        return true;
    }
};

// AES-CBC over whole blocks, without any padding of the cipher's own, from `in` to `out`
// (which may be the same place: CBC is done in place).
bool cbc(const char *in, int size, char *out, const QByteArray &key, const QByteArray &iv, int algorithm,
         bool encrypting)
{
    if (!isCipher(algorithm))
        return false;
    const int keyLength = kAlgorithms[algorithm].keyLength;
    if (key.size() < keyLength || iv.size() < CryptoHelper::kBlockSize || size % CryptoHelper::kBlockSize != 0)
        return false;
    thread_local KeyedContext contexts[2];
    KeyedContext &keyed = contexts[encrypting ? 1 : 0];
    if (!keyed.start(algorithm, reinterpret_cast<const unsigned char *>(key.constData()), keyLength,
                     reinterpret_cast<const unsigned char *>(iv.constData()), encrypting))
        return false;
    int written = 0;
    int finalWritten = 0;
    auto *output = reinterpret_cast<unsigned char *>(out);
    return EVP_CipherUpdate(keyed.context.get(), output, &written, reinterpret_cast<const unsigned char *>(in),
                            size) == 1
           && EVP_CipherFinal_ex(keyed.context.get(), output + written, &finalWritten) == 1
           && written + finalWritten == size;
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
    // One context per thread, set up again for every digest: making one for each costs as
    // much as hashing a short key.
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!digest || !context || EVP_DigestInit_ex2(context.get(), digest, nullptr) != 1
        || EVP_DigestUpdate(context.get(), data.constData(), size_t(data.size())) != 1
        || EVP_DigestFinal_ex(context.get(), bytes, &length) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(bytes), int(length));
}

QByteArray CryptoHelper::hash(const QByteArray &data, const QString &name)
{
    return hash(data, algorithmIndex(name));
}

QByteArray CryptoHelper::sha1(QIODevice *device)
{
    return hash(device, -1, SHA1);
}

QByteArray CryptoHelper::hash(QIODevice *device, qint64 length, int type)
{
    const std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!isHash(type) || !device || !context || EVP_DigestInit_ex(context.get(), digestFor(type), nullptr) != 1)
        return QByteArray();
    QByteArray block(int(length < 0 ? kDeviceBlockBytes : qBound<qint64>(1, length, kPartBlockBytes)),
                     Qt::Uninitialized);
    for (qint64 left = length; length < 0 || left > 0;) {
        const qint64 wanted = length < 0 ? block.size() : qMin<qint64>(left, block.size());
        const qint64 read = device->read(block.data(), wanted);
        if (read < 0 || (read == 0 && length >= 0))
            return QByteArray();
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(read)) != 1)
            return QByteArray();
        left -= read;
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()), &size) != 1)
        return QByteArray();
    digest.resize(int(size));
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
    QByteArray blocks = pad(data);
    char *bytes = blocks.data();
    if (!cbc(bytes, blocks.size(), bytes, key, iv, algorithm, true))
        return QByteArray();
    return blocks;
}

QByteArray CryptoHelper::decrypt(QByteArray data, const QByteArray &key, const QByteArray &iv, int algorithm)
{
    // In place, in the caller's buffer when it hands its own over: the plaintext is neither
    // copied out of the cipher text nor again to drop its padding.
    char *bytes = data.data();
    if (!cbc(bytes, data.size(), bytes, key, iv, algorithm, false))
        return QByteArray();
    data.truncate(unpaddedLength(data));
    return data;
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
