#include "kit/InterfaceResources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceRoot()
{
    return QDir::cleanPath(TestSupport::dataDir() + QStringLiteral("/../../.."));
}

// A whole resource path written out in the code or the style sheets; names put together at
// run time (with an argument or a concatenation) do not match and are the callers' to check.
const QRegularExpression &resourceName()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(:/[A-Za-z0-9_+./-]+\.(png|svg|jpg|gif|json|css|ttf|otf|wav|txt|xml|der|KDTheme|variables)(?![A-Za-z0-9_]))"));
    return pattern;
}

// The pinned certificates of the real service are deployment values the build does not hold.
bool isDeploymentValue(const QString &name)
{
    return name.startsWith(QLatin1String(":/certificates/"));
}

bool isSearched(const QString &path)
{
    static const QStringList endings{QStringLiteral(".cpp"), QStringLiteral(".h"), QStringLiteral(".css"),
                                     QStringLiteral(".KDTheme"), QStringLiteral(".variables")};
    return std::any_of(endings.cbegin(), endings.cend(), [&](const QString &ending) { return path.endsWith(ending); });
}

} // namespace

class tst_ResourceNames : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedResourceIsBuiltIn_data();
    void everyNamedResourceIsBuiltIn();
};

void tst_ResourceNames::everyNamedResourceIsBuiltIn_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("interface") << QStringLiteral("ui");
    QTest::newRow("core") << QStringLiteral("core");
    QTest::newRow("style sheet and themes") << QStringLiteral("resources");
}

// A picture the code names but the build never made leaves a blank button or an empty
// place on screen, with nothing in the log: every resource named in full must be there.
void tst_ResourceNames::everyNamedResourceIsBuiltIn()
{
    QFETCH(QString, folder);
    InterfaceResources::ensureLoaded();
    const QString root = sourceRoot() + QLatin1Char('/') + folder;
    QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    QStringList missing;
    int named = 0;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!isSearched(path))
            continue;
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator matches = resourceName().globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(0);
            ++named;
            if (!QFile::exists(name) && !isDeploymentValue(name))
                missing << QStringLiteral("%1 names %2").arg(QDir(sourceRoot()).relativeFilePath(path), name);
        }
    }
    QVERIFY(named > 0);
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_ResourceNames)
#include "tst_resourcenames.moc"
