// The first window's resident memory beside a bare Qt window under one X server, each the
// median of a few starts: signed in against the local stack (tools/startup/signed-in-start.sh
// measure ... stack: the first demo account's home, started once before), and the sign-in
// wizard (the shared start-up tool on the program itself, a fresh home each start); then the
// wizard's first start's peak against its settled size. Aims: signed in under the bare
// window; the wizard's peak within 20 MB of where it settles. Prints each tool's own line,
// then the figures and their ratios to the aims. An argument replaces the number of starts (5).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace {

constexpr double kPeakAimMb = 20.0;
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

// "resident: program A MB, bare Qt B MB": A and B; false when the line has no figures.
bool residents(const QString &line, double *program, double *bare)
{
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("resident: program (\\d+) MB, bare Qt (\\d+) MB")).match(line);
    if (!match.hasMatch())
        return false;
    *program = match.captured(1).toDouble();
    *bare = match.captured(2).toDouble();
    return true;
}

void reportStart(QTextStream &out, const QString &what, const QString &line, bool aimUnderBare)
{
    out << what << ": " << (line.isEmpty() ? QStringLiteral("no figure") : line) << "\n";
    double program = 0;
    double bare = 0;
    if (!residents(line, &program, &bare) || bare <= 0)
        return;
    out << "  " << what << ": " << program << " MB against the bare window's " << bare << " MB ("
        << (aimUnderBare ? QStringLiteral("aim: under it, ") : QString()) << "ratio "
        << QString::number(program / bare, 'f', 2) << ")\n";
}

void reportPeak(QTextStream &out, const QString &line)
{
    out << (line.isEmpty() ? QStringLiteral("sign-in wizard's peak: no figure") : line) << "\n";
    const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("peak (\\d+) MB, settled (\\d+) MB")).match(line);
    if (!match.hasMatch())
        return;
    const double above = match.captured(1).toDouble() - match.captured(2).toDouble();
    out << "  the wizard's peak above its settled size: " << above << " MB (aim " << kPeakAimMb << " MB, ratio "
        << QString::number(above / kPeakAimMb, 'f', 2) << ")\n";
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
    const QString script = source + QStringLiteral("/tools/startup/signed-in-start.sh");
    reportStart(out, QStringLiteral("signed in against the local stack"),
                measure({script, QStringLiteral("measure"), build, runs, QStringLiteral("stack")}), true);
    out.flush();
    reportStart(out, QStringLiteral("sign-in wizard"), measure({tool, build + QStringLiteral("/ui/kelvani-desktop"), runs}),
                false);
    out.flush();
    reportPeak(out, measure({script, QStringLiteral("peak"), build, runs}));
    return 0;
}
