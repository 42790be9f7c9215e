#include "network/ServiceEndpoints.h"
#include "runtime/CryptoHelper.h"
#include "support/UpdatePackageMaker.h"
#include "updater/AppController.h"
#include "updater/UpdateDownloader.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kBuildVersion = QStringLiteral("1.0.15");
const QString kNextVersion = QStringLiteral("1.0.16");
const QByteArray kOldProgram = QByteArrayLiteral("#!/bin/sh\necho old\n");
const QByteArray kNewProgram = QByteArrayLiteral("\x7f" "ELF a program signed by a stranger's key\n");

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The program a user runs takes the keys that may sign an update from its build alone:
// whoever could set the user's session environment once must not make the client replace
// its own executable with a program of their choosing. The update server may be named there
// (the local stack names its own); what it serves still needs the build's keys.
class tst_UserBuildUpdateKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void environmentNamesTheServerButNoKey();
    void forcedUpdateSignedByAnEnvironmentKeyIsNotInstalled();

private:
    UpdatePackageMaker m_maker;
};

void tst_UserBuildUpdateKeys::initTestCase()
{
    qputenv(ServiceEndpoints::kUpdateUrlVariable, "https://127.0.0.1:1/elsewhere/");
    qputenv(ServiceEndpoints::kUpdateKeysVariable, m_maker.publicKeyBase64());
}

void tst_UserBuildUpdateKeys::environmentNamesTheServerButNoKey()
{
    QCOMPARE(ServiceEndpoints::updateBaseUrl(), QStringLiteral("https://127.0.0.1:1/elsewhere/"));
    QVERIFY(!ServiceEndpoints::updatePublicKeys().contains(m_maker.publicKey()));
}

// A downloaded forced update, as the updater leaves it (the package and its encrypted state
// file), signed by the key the environment names: the start installs nothing, starts nothing
// and goes on with this program.
void tst_UserBuildUpdateKeys::forcedUpdateSignedByAnEnvironmentKeyIsNotInstalled()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Update")) && QDir(dir.path()).mkpath(QStringLiteral("app")));
    const UpdateDownloader::Installation installation{
        dir.filePath(QStringLiteral("Update")), dir.filePath(QStringLiteral("app/a.exe")),
        dir.filePath(QStringLiteral("app/kelvani-desktop")), kBuildVersion};
    QVERIFY(writeFile(installation.installedProgram, kOldProgram));
    const QByteArray package = m_maker.make(kNewProgram, kNextVersion);
    QVERIFY(writeFile(installation.updateFolder + QStringLiteral("/kda.up"), package));
    const QJsonObject state{{"AppVersion", kNextVersion}, {"ForceUpdate", true}, {"UpdateDescription", "d"},
                            {"WebSiteAppVersion", kBuildVersion}, {"UpdateFileSize", double(package.size())},
                            {"UpdateFileHash", QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex())}};
    QVERIFY(writeFile(installation.updateFolder + QStringLiteral("/appUpdate.Info"),
                      CryptoHelper::encrypt(QJsonDocument(state).toJson(), ServiceEndpoints::updateStateKey(),
                                            ServiceEndpoints::updateStateIv(), CryptoHelper::AES128CBC)));
    QStringList started;
    AppController::setProcessStarter([&started](const QString &program, const QStringList &) {
        started.append(program);
        return true;
    });
    UpdateDownloader downloader;
    downloader.setInstallation(installation);
    QVERIFY(!downloader.initUpdateCheck());
    AppController::setProcessStarter({});
    QVERIFY(started.isEmpty());
    QVERIFY(!QFileInfo::exists(installation.updateProgram));
    QCOMPARE(readAll(installation.installedProgram), kOldProgram);
}

QTEST_MAIN(tst_UserBuildUpdateKeys)
#include "userbuild_updatekeys.moc"
