#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Reads a downloaded update package ("kda.up"): the unpacked size, the LZMA2 property
// byte, a block of tagged records that carries the program's Ed25519 signature, and the
// raw LZMA2 data. Every length is checked against the bytes present and the caps before
// anything is allocated, and the decoded program counts only when a configured key
// signed it for the version it is offered as. Stateless; any thread.
class UpdatePackage
{
public:
    enum class Status {
        Ok,
        Malformed,      // a length overruns the package, or a record is cut short
        TooLarge,       // the package or the program it announces is above the cap
        Corrupt,        // the compressed data does not decode to the announced size
        Unsigned,       // no signature record, or no key configured
        BadSignature    // no configured key signed this program for this version
    };

    // Caps on what a package may claim and on its own size.
    static constexpr quint32 kMaxUnpackedBytes = 512u * 1024 * 1024;
    static constexpr qint64 kMaxPackageBytes = 512ll * 1024 * 1024;
    // The record tag of the Ed25519 signature in the skipped block.
    static const QByteArray kSignatureTag;
    static constexpr int kPublicKeyBytes = 32;
    static constexpr int kSignatureBytes = 64;

    // The decoded program, held behind the signed prefix it was verified with.
    struct Program {
        QByteArray signedBytes;
        int offset = 0;
        const char *data() const { return signedBytes.constData() + offset; }
        qint64 size() const { return signedBytes.size() - offset; }
    };

    // Decodes and verifies the package held in `package` for `version` against the
    // raw Ed25519 public keys; `program` is filled only on Ok. `maxUnpacked` lowers the cap.
    static Status read(const QByteArray &package, const QString &version, const QList<QByteArray> &publicKeys,
                       Program *program, quint32 maxUnpacked = kMaxUnpackedBytes);
    // The same for a package file; files above kMaxPackageBytes are refused unread.
    static Status readFile(const QString &path, const QString &version, const QList<QByteArray> &publicKeys,
                           Program *program);

    // What the signature covers, before the program's bytes: a context word, the
    // version text and the unpacked size, so that a program signed as one version
    // cannot be offered as another.
    static QByteArray signedPrefix(const QString &version, quint32 unpackedSize);
    // One record of the skipped block: 4-byte tag, 4-byte big-endian length, value.
    static QByteArray record(const QByteArray &tag, const QByteArray &value);
    static QString statusName(Status status);
};
