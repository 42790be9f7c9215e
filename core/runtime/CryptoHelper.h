#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// The one place that hashes (SHA-1, SHA-256, SHA-512) and encrypts (AES-CBC with 16-, 24-
// or 32-byte keys) under the system's own padding rule, which every stored format uses.
// Every operation is static and safe on any thread (each thread keeps its own digest and
// cipher contexts, the latter with the last key they were given); an empty result is the
// only sign of failure.
class CryptoHelper
{
public:
    enum Algorithm {
        SHA1 = 0,
        SHA256 = 1,
        SHA512 = 2,
        AES128CBC = 3,
        AES192CBC = 4,
        AES256CBC = 5,
        Unknown = 6,
    };
    static constexpr int kBlockSize = 16;

    static int algorithmIndex(const QString &name);
    static int keyLength(int algorithm);
    static int keyLength(const QString &name);

    // Raw digest bytes; an index or name that is no hash gives an empty array.
    static QByteArray hash(const QByteArray &data, int type);
    static QByteArray hash(const QByteArray &data, const QString &name);
    // The raw SHA-1 of everything the device yields from where it stands, read in large
    // blocks; empty when reading fails. For whole files, which are never held in memory.
    static QByteArray sha1(QIODevice *device);
    // The digest of the next `length` bytes the device yields (all it yields when negative),
    // read in blocks; empty when reading fails or ends short.
    static QByteArray hash(QIODevice *device, qint64 length, int type);

    // Not PKCS#7: a non-empty input whose length is a multiple of 16 gets no padding, and
    // unpadding removes a trailing run of v bytes of value v (1..16) only when it is there.
    static QByteArray pad(const QByteArray &data);
    static QByteArray unpad(const QByteArray &data);

    // AES-CBC over the padded data with the first key-length bytes of key and the first
    // 16 bytes of iv. A non-AES algorithm, a key or IV too short, or (when decrypting) a
    // length that is no multiple of 16 gives an empty array.
    static QByteArray encrypt(const QByteArray &data, const QByteArray &key, const QByteArray &iv,
                              int algorithm);
    // Decrypts in data's own buffer when the caller hands it over (std::move).
    static QByteArray decrypt(QByteArray data, const QByteArray &key, const QByteArray &iv, int algorithm);
    static QByteArray encryptString(const QByteArray &data, const QByteArray &key,
                                    const QByteArray &iv, const QString &name);
    static QByteArray decryptString(const QByteArray &data, const QByteArray &key,
                                    const QByteArray &iv, const QString &name);

    // Advertised to the web service in this order.
    static QStringList hashAlgorithms();
    static QStringList encryptionAlgorithms();
};
