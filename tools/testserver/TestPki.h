#pragma once

#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// Certificates for tests, made with the openssl command line when first asked for, so no
// private key is ever committed: RSA 2048 with SHA-256. Authorities are self-signed;
// servers are issued for "localhost" and 127.0.0.1. Files live until the process ends.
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

    // A self-signed authority of this name; made on first ask.
    Identity authority(const QString &name);
    // A server certificate of this name issued by the named authority; made on first ask.
    Identity server(const QString &name, const QString &authorityName);

    // What the last failing openssl run said.
    QString lastError() const { return error; }

private:
    TestPki() = default;
    Identity load(const QString &base);
    // The files just made under `base` (when `ok`), kept under `name`; null when they failed.
    Identity remember(const QString &name, const QString &base, bool ok);
    bool run(const QStringList &arguments);
    bool writeDer(const QString &base);

    QTemporaryDir folder;
    QHash<QString, Identity> made;
    QString error;
};
