// The resident memory of the first window beside a bare Qt window under one X server: a
// signed-in start (tools/startup/signed-in-start.sh measure) and a start into the sign-in
// wizard (the shared start-up tool on the program itself, a fresh home each start), each the
// median of a few starts, against the aim of 40 MB above the bare window. Prints each tool's
// own line, then the differences and their ratios to the aim. An argument replaces the
// number of starts (5).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace {

constexpr double kAimMb = 40.0;
constexpr int kDefaultRuns = 5;

// The shared start-up tool, found as the signed-in script finds it: beside the main
// checkout, or two levels up from a worktree of it.
QString startupTool(const QString &source)
{
    const QString named = qEnvironmentVariable("STARTUP_TOOL");
    if (!named.isEmpty())
        return named;
    for (const QString &shared : {source + QStringLiteral("/../shared"), source + QStringLiteral("/../../shared")}) {
        const QString tool = shared + QStringLiteral("/tools/startup-vs-bare-qt.sh");
        if (QFileInfo::exists(tool))
            return QDir::cleanPath(tool);
    }
    return QString();
}

// Runs a measuring command and gives its last line.
QString measure(const QStringList &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"), command);
    if (!process.waitForFinished(30 * 60 * 1000))
        return QString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

void report(QTextStream &out, const QString &what, const QString &line)
{
    out << what << ": " << (line.isEmpty() ? QStringLiteral("no figure") : line) << "\n";
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\(\\+(-?\\d+) MB\\)")).match(line);
    if (!match.hasMatch())
        return;
    const double above = match.captured(1).toDouble();
    out << "  " << what << " above the bare window: " << above << " MB (aim " << kAimMb << " MB, ratio "
        << QString::number(above / kAimMb, 'f', 2) << ")\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString runs = QString::number(argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : kDefaultRuns);
    const QString source = QStringLiteral(KELVANI_SOURCE_DIR);
    const QString build = QStringLiteral(KELVANI_BINARY_DIR);
    const QString tool = startupTool(source);
    if (tool.isEmpty()) {
        out << "startup-vs-bare-qt.sh not found: set STARTUP_TOOL\n";
        return 1;
    }
    report(out, QStringLiteral("signed in"),
           measure({source + QStringLiteral("/tools/startup/signed-in-start.sh"), QStringLiteral("measure"), build, runs}));
    out.flush();
    report(out, QStringLiteral("sign-in wizard"), measure({tool, build + QStringLiteral("/ui/kelvani-desktop"), runs}));
    return 0;
}
