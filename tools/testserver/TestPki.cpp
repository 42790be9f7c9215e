/*
 * Makes RSA keys and certificates by running openssl and hands them out as Identity values. A
 * request looks first in `made`, then, for an instance built on a folder, at files left by an
 * earlier run; failing both, it runs openssl, writes the DER copy and loads the results back from
 * disk. Authorities and servers share one folder and one table of names, so a name must not be
 * used for both. server() obtains its authority first, because openssl signs with that authority's
 * .pem and .key files. A failed attempt is not remembered, so asking again tries again.
 */
#include "testserver/TestPki.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kOpenssl = QStringLiteral("openssl");
const QString kRsaKey = QStringLiteral("rsa:2048");
// With the one-day margin in reuse(), a kept certificate serves for about two days before it is
// made anew.
const QString kValidDays = QStringLiteral("3");
// Both the name and the address are listed, so a client may connect by either and still match the
// certificate.
const char *const kServerExtensions[] = {
        "basicConstraints=critical,CA:FALSE",
        "keyUsage=critical,digitalSignature,keyEncipherment",
        "extendedKeyUsage=serverAuth",
        "subjectAltName=DNS:localhost,IP:127.0.0.1",
};

} // namespace

TestPki &TestPki::instance()
{
    static TestPki pki;
    return pki;
}

// `temporary` is declared before `folder` in the class, so it exists by the time its path is read
// here.
TestPki::TestPki()
    : temporary(std::make_unique<QTemporaryDir>()), folder(temporary->path())
{
}

// `temporary` stays null on this path; `kept` tells the other methods not to touch it.
TestPki::TestPki(const QString &folder)
    : folder(folder), kept(true)
{
    QDir().mkpath(folder);
    // The keys are written without a passphrase, so only the owner may enter the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TestPki::Identity TestPki::reuse(const QString &name, const QString &base)
{
    if (!kept)
        return Identity();
    const Identity identity = load(base);
    // load() does not open the DER file, so its presence is checked here. A certificate that
    // expires on Thursday at noon is reused until Wednesday at noon.
    if (identity.isNull() || !QFile::exists(identity.derPath)
        || identity.certificate.expiryDate() < QDateTime::currentDateTimeUtc().addDays(1))
        return Identity();
    made.insert(name, identity);
    return identity;
}

TestPki::Identity TestPki::authority(const QString &name)
{
    if (made.contains(name))
        return made.value(name);
    const QString base = folder.filePath(name);
    if (const Identity kept = reuse(name, base); !kept.isNull())
        return kept;
    // -nodes leaves the key unencrypted, which lets load() read it without a passphrase. The DER
    // copy is written only after openssl has succeeded.
    const bool ok = run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         kRsaKey, QStringLiteral("-sha256"), QStringLiteral("-nodes"),
                         QStringLiteral("-days"), kValidDays,
                         QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                         QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
                         QStringLiteral("-keyout"), base + QStringLiteral(".key"),
                         QStringLiteral("-out"), base + QStringLiteral(".pem")})
            && writeDer(base);
    return remember(name, base, ok);
}

TestPki::Identity TestPki::server(const QString &name, const QString &authorityName)
{
    if (made.contains(name))
        return made.value(name);
    if (authority(authorityName).isNull())
        return Identity();
    const QString base = folder.filePath(name);
    const QString ca = folder.filePath(authorityName);
    // A kept server certificate is only good while its authority is the one it was issued by.
    if (QFileInfo(base + QStringLiteral(".pem")).lastModified() >= QFileInfo(ca + QStringLiteral(".pem")).lastModified()) {
        // If the authority was remade, its .pem is newer than this server's, the test above fails,
        // and the server is issued again instead of keeping a signature from the old key.
        if (const Identity kept = reuse(name, base); !kept.isNull())
            return kept;
    }
    // Key, request and issue in one openssl run: each run costs a process start.
    QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), kRsaKey,
                          QStringLiteral("-sha256"), QStringLiteral("-nodes"), QStringLiteral("-days"), kValidDays,
                          QStringLiteral("-subj"), QStringLiteral("/CN=localhost/O=") + name,
                          QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                          QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
                          QStringLiteral("-keyout"), base + QStringLiteral(".key"),
                          QStringLiteral("-out"), base + QStringLiteral(".pem")};
    for (const char *extension : kServerExtensions)
        arguments << QStringLiteral("-addext") << QLatin1String(extension);
    const bool ok = run(arguments) && writeDer(base);
    return remember(name, base, ok);
}

TestPki::Identity TestPki::remember(const QString &name, const QString &base, bool ok)
{
    const Identity identity = ok ? load(base) : Identity();
    if (!identity.isNull())
        made.insert(name, identity);
    return identity;
}

TestPki::Identity TestPki::load(const QString &base)
{
    Identity identity;
    identity.certificatePath = base + QStringLiteral(".pem");
    identity.derPath = base + QStringLiteral(".der");
    QFile certificateFile(identity.certificatePath);
    QFile keyFile(base + QStringLiteral(".key"));
    // An unopened file gives a null identity here. Files that open but do not parse leave a null
    // certificate or key, which isNull() reports as well.
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return Identity();
    identity.certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
    identity.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    return identity;
}

bool TestPki::run(const QStringList &arguments)
{
    // `kept` must be tested first, since `temporary` is null for an instance built on a folder.
    if (!kept && !temporary->isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcess openssl;
    openssl.start(kOpenssl, arguments);
    // Blocks the caller for up to 60 seconds. The exit code means something only after a normal
    // exit, hence the order of the checks.
    const bool ok = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
    if (!ok)
        error = QString::fromLocal8Bit(openssl.readAllStandardError());
    return ok;
}

bool TestPki::writeDer(const QString &base)
{
    // The same bytes `openssl x509 -outform DER` writes, without starting it again.
    QFile pem(base + QStringLiteral(".pem"));
    QFile der(base + QStringLiteral(".der"));
    // A file that cannot be opened becomes empty input, so it ends in the same null-certificate
    // branch as a damaged one.
    const QSslCertificate certificate(pem.open(QIODevice::ReadOnly) ? pem.readAll() : QByteArray(), QSsl::Pem);
    if (certificate.isNull()) {
        error = QStringLiteral("unreadable certificate ") + pem.fileName();
        return false;
    }
    const QByteArray bytes = certificate.toDer();
    if (!der.open(QIODevice::WriteOnly) || der.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write ") + der.fileName();
        return false;
    }
    return true;
}
