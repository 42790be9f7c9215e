#pragma once

#include <QDir>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Certificates for tests, made with the openssl command line when first asked for, so no
// private key is ever committed: RSA 2048 with SHA-256. Authorities are self-signed;
// servers are issued for "localhost" and 127.0.0.1. The shared instance's files live until
// the process ends; one made on a folder keeps them there and reuses them in later runs
// while they are valid for another day.
class TestPki
{
public:
    struct Identity {
        QSslCertificate certificate;
        QSslKey key;
        QString certificatePath;    // PEM
        QString derPath;            // the certificate alone, DER
        bool isNull() const { return certificate.isNull() || key.isNull(); }
    };

    static TestPki &instance();
    // Certificates kept in `folder` (made when missing, owner-only files).
    explicit TestPki(const QString &folder);

    // A self-signed authority of this name; made on first ask.
    Identity authority(const QString &name);
    // A server certificate of this name issued by the named authority; made on first ask.
    Identity server(const QString &name, const QString &authorityName);

    // What the last failing openssl run said.
    QString lastError() const { return error; }

private:
    TestPki();
    Identity load(const QString &base);
    // The kept identity under `base` when it is still valid for a while; null otherwise.
    Identity reuse(const QString &name, const QString &base);
    // The files just made under `base` (when `ok`), kept under `name`; null when they failed.
    Identity remember(const QString &name, const QString &base, bool ok);
    bool run(const QStringList &arguments);
    bool writeDer(const QString &base);

    std::unique_ptr<QTemporaryDir> temporary;
    QDir folder;
    bool kept = false;
    QHash<QString, Identity> made;
    QString error;
};
