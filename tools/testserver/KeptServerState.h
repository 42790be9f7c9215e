#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// What the test server's stack mode keeps between its runs, in one JSON file of the stack
// folder: each service's part under its name, written in one step whenever a reply left it
// changed, read back at the next start over the demo the start served. A file that cannot
// be read is left as it is and the start refused, so nothing of it is lost. Main thread;
// owned by the test server's main.
class KeptServerState
{
public:
    struct Part {
        QString name;
        std::function<QJsonObject()> save;
        // False for a part it cannot read.
        std::function<bool(const QJsonObject &)> restore;
    };

    explicit KeptServerState(const QString &path);

    void add(const Part &part);
    // Gives every part what the file holds for it; true when there is no file yet. False,
    // with what was wrong in `error`, for a file or a part that cannot be read.
    bool restore(QString *error);
    // Writes the parts when any changed since the last write or read; false when the file
    // could not be written.
    bool save();

private:
    QByteArray text() const;

    QString m_path;
    QList<Part> m_parts;
    QByteArray m_written;
};
