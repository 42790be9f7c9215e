/*
 * Formats log lines and passes them to up to four sinks, each with its own switch and threshold.
 * One mutex guards the settings and the file, and every setter that affects what gets written also
 * refreshes an atomic mask, which callers can test without the lock. A line goes from log() or
 * traceFunction() to write(), which decides again under the lock, formats once, and serves the
 * file and console there. The debug stream and the signal follow after the lock is released. The
 * file is opened by the first line that needs it and rolled over by size.
 */
#include "platform/Logger.h"

#include "platform/PrivatePaths.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QtGlobal>

#include <cstdio>

namespace {

// Indexed by Level, so the order must match the enum; the empty first entry stands for None.
const char *const kLevelNames[] = {"", "FATAL", "ERROR", "WARNING", "NOTE", "DEBUG"};
// ANSI colours of the console sink, by level.
const char *const kLevelColours[] = {"", "\033[1;31m", "\033[31m", "\033[33m", "\033[32m", "\033[36m"};
const char kColourReset[] = "\033[0m";

const QString kDefaultFormat = QStringLiteral("<TS> [<TID>] [<LL>] <TEXT>");
const QString kTimeStampFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kFunctionStart = QStringLiteral("#START ");
const QString kFunctionEnd = QStringLiteral("#END ");
const QString kPlaceSeparator = QStringLiteral(" | ");

QString rolledName(const QString &path, int index)
{
    return path + QLatin1Char('.') + QString::number(index);
}

} // namespace

// "Class::method" out of a compiler's function signature ("void Class::method(int) const",
// "Class::Class()", "Class::method()::<lambda()>"): the name before the first parameter list,
// without the return type and qualifiers in front of it, nor an unnamed namespace.
QString Logger::placeOf(const char *function)
{
    const QByteArray signature(function ? function : "");
    int end = signature.indexOf('(');
    if (end < 0)
        end = signature.size();
    // The return type ends at the last space outside template brackets before the name.
    int depth = 0;
    int start = 0;
    // In "void Class::method(int) const" the parenthesis is at 18 and the last space before it at
    // 4, so the name runs from 5 to 17. In "QMap<int, int> Class::method()" the space after the
    // comma is at depth 1 and does not count. The '*' and '&' cover return types written against
    // the name, as in "char *Class::method()".
    for (int i = 0; i < end; ++i) {
        const char c = signature.at(i);
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0)
            start = i + 1;
    }
    // A helper in a file's unnamed namespace is named by its own name.
    QString place = QString::fromUtf8(signature.mid(start, end - start));
    place.remove(QStringLiteral("{anonymous}::"));
    return place;
}

std::atomic<unsigned> Logger::s_writtenLevels{0};

Logger::Logger()
    : m_lineFormat(kDefaultFormat)
    , m_functionLineFormat(kDefaultFormat)
{
}

Logger &Logger::instance()
{
    static Logger logger;
    return logger;
}

QString Logger::levelName(Level level)
{
    return QString::fromLatin1(kLevelNames[qBound(int(None), int(level), int(Debug))]);
}

void Logger::setLogFile(const QString &path, qint64 rollOverBytes, int keptFiles)
{
    QMutexLocker lock(&m_mutex);
    // Closing is enough to switch files: the next line written finds the file closed and opens the
    // new path.
    m_file.close();
    m_filePath = path;
    m_rollOverBytes = qMax<qint64>(1, rollOverBytes);
    m_keptFiles = qMax(0, keptFiles);
    // The path matters to the mask as well, because the file sink counts only while a path is set.
    updateWrittenLevels();
}

void Logger::setLineFormat(const QString &format)
{
    QMutexLocker lock(&m_mutex);
    m_lineFormat = format;
}

void Logger::setFunctionLineFormat(const QString &format)
{
    QMutexLocker lock(&m_mutex);
    m_functionLineFormat = format;
}

void Logger::setLevelEnabled(Level level, bool enabled)
{
    // The level indexes m_levelEnabled, and None has no switch of its own.
    if (level <= None || level > Debug)
        return;
    QMutexLocker lock(&m_mutex);
    m_levelEnabled[level] = enabled;
    updateWrittenLevels();
}

void Logger::setSinkEnabled(Sink sink, bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_sinkEnabled[sink] = enabled;
    updateWrittenLevels();
}

void Logger::setSinkLevel(Sink sink, Level threshold)
{
    QMutexLocker lock(&m_mutex);
    m_sinkLevel[sink] = threshold;
    updateWrittenLevels();
}

void Logger::setFunctionTracing(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_functionTracing = enabled;
}

void Logger::setConsoleColours(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_consoleColours = enabled;
}

void Logger::configureSilent(const QString &logFilePath)
{
    // Each setter takes the mutex itself and the mutex is not recursive, so this method must not
    // hold it around the calls. Another thread logging meanwhile may meet a mixture of old and new
    // settings.
    setLogFile(logFilePath);
    setLineFormat(kDefaultFormat);
    setFunctionLineFormat(kDefaultFormat);
    setFunctionTracing(false);
    setConsoleColours(false);
    for (int level = Fatal; level <= Debug; ++level)
        setLevelEnabled(Level(level), false);
    for (int sink = 0; sink < SinkCount; ++sink) {
        setSinkEnabled(Sink(sink), false);
        setSinkLevel(Sink(sink), None);
    }
}

void Logger::log(Level level, const QString &text, const char *function, const char *file, int line)
{
    QString format;
    {
        // Held only to copy the format, since write() locks the same mutex again.
        QMutexLocker lock(&m_mutex);
        format = m_lineFormat;
    }
    // Each line names its place as "Class::method | text", from the compiler's own name of
    // the function, so no text has to spell it (and none can name a stale one).
    const QString place = placeOf(function);
    if (place.isEmpty())
        write(level, format, text, function, file, line);
    else if (text.isEmpty())
        write(level, format, place, function, file, line);
    else
        write(level, format, place + kPlaceSeparator + text, function, file, line);
}

void Logger::traceFunction(bool entering, const char *function, const char *file, int line)
{
    QString format;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_functionTracing)
            return;
        format = m_functionLineFormat;
    }
    // Trace lines are written at Debug, so besides the tracing switch they need that level enabled
    // and a sink whose threshold is Debug.
    write(Debug, format, (entering ? kFunctionStart : kFunctionEnd) + QString::fromUtf8(function),
          function, file, line);
}

bool Logger::sinkTakes(Sink sink, Level level) const
{
    // Severity falls as the number rises: a threshold of Warning (3) takes Error (2) but not Note
    // (4). The caller must hold the lock.
    return m_sinkEnabled[sink] && m_sinkLevel[sink] != None && level <= m_sinkLevel[sink];
}

void Logger::updateWrittenLevels()
{
    // With all levels enabled and only the console on, at threshold Error, bits 1 and 2 are set
    // and the mask is 6. Relaxed order suffices because write() checks the settings again under
    // the lock.
    unsigned written = 0;
    for (int level = Fatal; level <= Debug; ++level) {
        if (!m_levelEnabled[level])
            continue;
        const Level l = Level(level);
        if ((sinkTakes(FileSink, l) && !m_filePath.isEmpty()) || sinkTakes(ConsoleSink, l)
            || sinkTakes(DebugStreamSink, l) || sinkTakes(SignalSink, l))
            written |= 1u << unsigned(level);
    }
    s_writtenLevels.store(written, std::memory_order_relaxed);
}

QString Logger::formatLine(const QString &format, Level level, const QString &text,
                           const char *function, const char *file, int line) const
{
    const QString threadId = QStringLiteral("0x") +
        QString::number(quintptr(QThread::currentThreadId()), 16);
    QString result = format;
    result.replace(QLatin1String("<TS>"), QDateTime::currentDateTime().toString(kTimeStampFormat))
        .replace(QLatin1String("<TID>"), threadId)
        .replace(QLatin1String("<LL>"), levelName(level))
        .replace(QLatin1String("<FUNC>"), QString::fromUtf8(function))
        .replace(QLatin1String("<FILE>"), QString::fromUtf8(file))
        .replace(QLatin1String("<LINE>"), QString::number(line));
    // The text goes in last so that a placeholder inside it stays as written.
    return result.replace(QLatin1String("<TEXT>"), text);
}

void Logger::write(Level level, const QString &format, const QString &text, const char *function,
                   const char *file, int line)
{
    if (level <= None || level > Debug)
        return;
    bool toSignal = false;
    bool toDebugStream = false;
    QString formatted;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_levelEnabled[level])
            return;
        const bool toFile = sinkTakes(FileSink, level) && !m_filePath.isEmpty();
        const bool toConsole = sinkTakes(ConsoleSink, level);
        toDebugStream = sinkTakes(DebugStreamSink, level);
        toSignal = sinkTakes(SignalSink, level);
        if (!toFile && !toConsole && !toDebugStream && !toSignal)
            return;
        // Formatting and writing under one lock keeps lines from different threads whole, and in
        // the same order in the file and on the console.
        formatted = formatLine(format, level, text, function, file, line);
        const QByteArray bytes = formatted.toUtf8();
        if (toFile)
            writeToFile(bytes + '\n');
        if (toConsole) {
            if (m_consoleColours)
                std::fprintf(stderr, "%s%s%s\n", kLevelColours[level], bytes.constData(), kColourReset);
            else
                std::fprintf(stderr, "%s\n", bytes.constData());
        }
    }
    // Outside the lock: a message handler may log again.
    if (toDebugStream)
        qDebug().noquote() << formatted;
    if (toSignal)
        emit lineLogged(level, formatted);
}

void Logger::writeToFile(const QByteArray &line)
{
    // A file that cannot be opened costs this line only; the next one tries again.
    if (!m_file.isOpen() && !openFile())
        return;
    // Checked before writing: at the default limit, a file of 999,900 bytes is rolled before a
    // line of 200 is added. An empty file takes a line of any length, so one longer than the limit
    // is still logged.
    if (m_file.size() > 0 && m_file.size() + line.size() > m_rollOverBytes) {
        rollOver();
        if (!openFile())
            return;
    }
    m_file.write(line);
    // Flushed after each line, so a crash of the process does not lose lines already logged.
    m_file.flush();
}

// The log may name what the user did: it is created private to the user.
bool Logger::openFile()
{
    m_file.setFileName(m_filePath);
    // makeFile() must come first: it creates the file with owner-only mode, while open() alone
    // would create it with the mode the umask leaves.
    return PrivatePaths::makeFile(m_filePath) && m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void Logger::rollOver()
{
    m_file.close();
    // QFile::rename() does not replace an existing file, so the oldest goes first and the rest
    // move up from the highest number down. With three kept, ".3" is removed, ".2" becomes ".3",
    // ".1" becomes ".2" and the current log becomes ".1". With none kept, the loop does not run
    // and the log is simply deleted.
    QFile::remove(rolledName(m_filePath, m_keptFiles));
    for (int index = m_keptFiles - 1; index >= 1; --index)
        QFile::rename(rolledName(m_filePath, index), rolledName(m_filePath, index + 1));
    if (m_keptFiles > 0)
        QFile::rename(m_filePath, rolledName(m_filePath, 1));
    else
        QFile::remove(m_filePath);
}
