/*
 * Asks the desktop for its folder handler, turns the answer into a command line and starts it
 * detached. show() starts the query and its time limit together; the query's end, its failure to
 * start and the limit running out all lead to handlerKnown(), where m_done lets only the first
 * through. An unknown or empty answer falls back to opening the folder. An object serves one
 * show() and must live on the heap, since it deletes itself.
 */
#include "media/FileLocationOpener.h"

#include <QFileInfo>

namespace {

const char kQueryProgram[] = "xdg-mime";
const QStringList kQueryArguments = {QStringLiteral("query"), QStringLiteral("default"),
                                     QStringLiteral("inode/directory")};
const char kFallbackProgram[] = "xdg-open";
const QString kSelectOption = QStringLiteral("--select");

struct FileManager {
    const char *handler;
    const char *program;
    // Whether the program takes "--select" before the file to highlight it.
    bool selects;
};

const FileManager kFileManagers[] = {
    {"dolphin.desktop", "dolphin", true},
    {"org.kde.dolphin.desktop", "dolphin", true},
    {"nautilus.desktop", "nautilus", false},
    {"org.gnome.Nautilus.desktop", "nautilus", false},
    {"nautilus-folder-handler.desktop", "nautilus", false},
    {"nemo.desktop", "nemo", false},
    {"konqueror.desktop", "konqueror", true},
    {"kfmclient_dir.desktop", "konqueror", true},
};

} // namespace

FileLocationOpener::FileLocationOpener(QObject *parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(kQueryLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // The killed process may still report that it finished; m_done is set by then, so the late
        // answer starts no second program.
        m_query.kill();
        handlerKnown(QString());
    });
    connect(&m_query, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this] { handlerKnown(QString::fromLocal8Bit(m_query.readAllStandardOutput()).trimmed()); });
    // A query that never started emits no finished signal, so it is caught here; a crash does emit
    // one and takes that way.
    connect(&m_query, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            handlerKnown(QString());
    });
}

// For /tmp/a.png, "dolphin.desktop" gives dolphin --select /tmp/a.png, "nemo.desktop" gives nemo
// /tmp/a.png, and a name not in the table gives xdg-open /tmp.
FileLocationOpener::Launch FileLocationOpener::launchFor(const QString &handler, const QString &path)
{
    const QFileInfo file(path);
    for (const FileManager &manager : kFileManagers) {
        if (handler != QLatin1String(manager.handler))
            continue;
        QStringList arguments;
        if (manager.selects)
            arguments << kSelectOption;
        arguments << file.absoluteFilePath();
        return {QLatin1String(manager.program), arguments};
    }
    return {QLatin1String(kFallbackProgram), {file.absolutePath()}};
}

void FileLocationOpener::show(const QString &path)
{
    if (path.isEmpty()) {
        deleteLater();
        return;
    }
    m_path = path;
    m_limit.start();
    m_query.start(QLatin1String(kQueryProgram), kQueryArguments, QIODevice::ReadOnly);
}

void FileLocationOpener::handlerKnown(const QString &handler)
{
    if (m_done)
        return;
    m_done = true;
    m_limit.stop();
    const Launch launch = launchFor(handler, m_path);
    const bool started = QProcess::startDetached(launch.program, launch.arguments);
    emit launched(launch.program, launch.arguments, started);
    deleteLater();
}
