#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

// Update packages for tests and benchmarks: a program packed with the client's LZMA2
// coder and signed with an Ed25519 key pair made at run time (and a second pair to sign
// as a stranger). Each instance has its own keys.
class UpdatePackageMaker
{
public:
    // What is wrong with a package on purpose.
    enum class Fault { None, Unsigned, OtherKey, OtherBytes, FlippedData };

    UpdatePackageMaker();
    ~UpdatePackageMaker();

    // The raw public key and its Base64 form, as the client's key setting takes it.
    QByteArray publicKey() const;
    QByteArray publicKeyBase64() const { return publicKey().toBase64(); }

    // A package of `program` signed for `version`, packed at `level` (the fastest unless
    // a benchmark asks for the release level).
    QByteArray make(const QByteArray &program, const QString &version, Fault fault = Fault::None,
                    int level = 0) const;
    // The package layout around given parts.
    static QByteArray compose(quint32 unpackedSize, uchar property, const QByteArray &block,
                              const QByteArray &compressed);

private:
    QByteArray sign(EVP_PKEY *key, const QByteArray &message) const;

    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> m_key;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> m_otherKey;
};
