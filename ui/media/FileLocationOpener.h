#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Shows a file in the desktop's file manager: asks "xdg-mime" for the folder handler without
// blocking the interface (giving up after a few seconds), then starts the matching file
// manager, or "xdg-open" on the folder, detached and with an argument list (never through a
// shell). One per request; it deletes itself when done. GUI thread.
class FileLocationOpener : public QObject
{
    Q_OBJECT
public:
    struct Launch {
        QString program;
        QStringList arguments;
    };

    // How long the handler query may take before the folder is opened plainly.
    static constexpr int kQueryLimitMs = 3000;

    explicit FileLocationOpener(QObject *parent = nullptr);

    // Starts the query for the file at path; nothing for an empty path.
    void show(const QString &path);
    // The program and its arguments for a folder handler's desktop entry name.
    static Launch launchFor(const QString &handler, const QString &path);

signals:
    // The program was started (or could not be).
    void launched(QString program, QStringList arguments, bool started);

private:
    void handlerKnown(const QString &handler);

    QProcess m_query;
    QTimer m_limit;
    QString m_path;
    bool m_done = false;
};
