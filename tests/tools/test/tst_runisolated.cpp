#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The script every test runs through, from this test's source folder.
QString script()
{
    return QDir(TestSupport::dataDir() + QStringLiteral("/../../..")).absoluteFilePath(QStringLiteral("tools/test/run-isolated.sh"));
}

struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

// The script run on `command` (a bash command line) with TMPDIR set to `temporary`.
Run runIsolated(const QString &temporary, const QString &command)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), {script(), QStringLiteral("bash"), QStringLiteral("-c"), command});
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

} // namespace

// The runner of every test: the test sees a HOME, XDG folders and a TMPDIR of its own, made
// under the TMPDIR it was given and removed afterwards, and its exit code is the run's.
class tst_RunIsolated : public QObject
{
    Q_OBJECT

private slots:
    void testRunsInFoldersOfItsOwn();
    void noFoldersNoRun();
};

void tst_RunIsolated::testRunsInFoldersOfItsOwn()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const Run run = runIsolated(base.path(), QStringLiteral(
            "for d in \"$HOME\" \"$XDG_DATA_HOME\" \"$XDG_CONFIG_HOME\" \"$XDG_CACHE_HOME\" \"$XDG_RUNTIME_DIR\" \"$TMPDIR\"; do"
            " [ -d \"$d\" ] || exit 9; echo \"$d\"; done; exit 3"));
    QCOMPARE(run.exitCode, 3);
    const QStringList folders = run.output.split(QLatin1Char('\n'));
    QCOMPARE(folders.size(), 6);
    const QString sandbox = folders.first().section(QLatin1Char('/'), 0, -2);
    QVERIFY2(sandbox.startsWith(base.path() + QStringLiteral("/kelvani-test.")), qPrintable(sandbox));
    for (const QString &folder : folders)
        QVERIFY2(folder.startsWith(sandbox + QLatin1Char('/')), qPrintable(folder));
    // Gone with the run.
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Without its folders (the temporary folder missing, as on a full disk) the test would run in
// the real HOME and /tmp and write there: it does not run, and the run fails saying why.
void tst_RunIsolated::noFoldersNoRun()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString marker = base.filePath(QStringLiteral("ran"));
    const Run run = runIsolated(base.filePath(QStringLiteral("missing")), QStringLiteral("touch '%1'").arg(marker));
    QVERIFY(run.exitCode != 0);
    QVERIFY(!QFile::exists(marker));
    QVERIFY2(run.errors.contains(QStringLiteral("run-isolated.sh: cannot make the test's folder")), qPrintable(run.errors));
}

QTEST_GUILESS_MAIN(tst_RunIsolated)
#include "tst_runisolated.moc"
