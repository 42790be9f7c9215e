#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// The process-wide log: levels, sinks (file with roll-over, console, debug stream, signal)
// and the line format. Usable from any thread; `main` silences it at start. Log through
// `KLOG`: while no sink takes a level, a line of it costs one load and its text is never
// built.
class Logger : public QObject
{
    Q_OBJECT
public:
    // Ordered by severity: a sink writes a line whose level is at or above its threshold
    // (None as a threshold writes nothing).
    enum Level { None = 0, Fatal, Error, Warning, Note, Debug };
    Q_ENUM(Level)
    enum Sink { FileSink = 0, ConsoleSink, DebugStreamSink, SignalSink, SinkCount };
    Q_ENUM(Sink)

    static constexpr qint64 DefaultRollOverBytes = 1000000;
    static constexpr int DefaultKeptFiles = 10;

    static Logger &instance();

    // "FATAL", "ERROR", "WARNING", "NOTE", "DEBUG"; empty for None.
    static QString levelName(Level level);

    // Each rolled file is kept as "<path>.1" (newest) up to "<path>.<keptFiles>".
    void setLogFile(const QString &path, qint64 rollOverBytes = DefaultRollOverBytes,
                    int keptFiles = DefaultKeptFiles);
    // Placeholders: <TS> time stamp, <TID> thread id, <LL> level name, <TEXT> the text,
    // <FUNC>, <FILE> and <LINE> the call site.
    void setLineFormat(const QString &format);
    void setFunctionLineFormat(const QString &format);

    void setLevelEnabled(Level level, bool enabled);
    void setSinkEnabled(Sink sink, bool enabled);
    void setSinkLevel(Sink sink, Level threshold);
    void setFunctionTracing(bool enabled);
    void setConsoleColours(bool enabled);

    // Every switch and level off, every sink threshold None, the file and formats set.
    void configureSilent(const QString &logFilePath);

    // Whether a line of `level` would reach a sink now; read without the lock, so a switch
    // made on another thread may be seen a moment late.
    static bool wouldWrite(Level level)
    {
        return unsigned(level) <= unsigned(Debug)
                && (s_writtenLevels.load(std::memory_order_relaxed) & (1u << unsigned(level))) != 0;
    }

    // Writes "Class::method | text" when `function` (a compiler's signature, as KLOG gives)
    // names a place, else the text alone.
    void log(Level level, const QString &text, const char *function = "",
             const char *file = "", int line = 0);
    // "Class::method" out of a signature such as "void Class::method(int) const".
    static QString placeOf(const char *function);
    // "#START" or "#END" around an operation, when function tracing is on.
    void traceFunction(bool entering, const char *function, const char *file, int line);

signals:
    // The signal sink.
    void lineLogged(Logger::Level level, const QString &line);

private:
    Logger();
    QString formatLine(const QString &format, Level level, const QString &text,
                       const char *function, const char *file, int line) const;
    void write(Level level, const QString &format, const QString &text, const char *function,
               const char *file, int line);
    void writeToFile(const QByteArray &line);
    bool openFile();
    void rollOver();
    bool sinkTakes(Sink sink, Level level) const;
    // Called under the lock after every switch that can change what is written.
    void updateWrittenLevels();

    // Bit `level` is set while a line of that level reaches some sink.
    static std::atomic<unsigned> s_writtenLevels;

    mutable QMutex m_mutex;
    QFile m_file;
    QString m_filePath;
    qint64 m_rollOverBytes = DefaultRollOverBytes;
    int m_keptFiles = DefaultKeptFiles;
    QString m_lineFormat;
    QString m_functionLineFormat;
    bool m_levelEnabled[Debug + 1] = {};
    bool m_sinkEnabled[SinkCount] = {};
    Level m_sinkLevel[SinkCount] = {};
    bool m_functionTracing = false;
    bool m_consoleColours = false;
};

// Logs `text` at `level` (a constant) with the call site; `text` is evaluated only when the
// line is written.
#define KLOG(level, text)                                                                     \
    do {                                                                                      \
        if (Logger::wouldWrite(level))                                                        \
            Logger::instance().log((level), (text), Q_FUNC_INFO, __FILE__, __LINE__);         \
    } while (false)
