#pragma once

#include "model/command/Command.h"

#include <QList>
#include <QObject>
#include <QVariant>

// Records every `command(Command, QVariant)` an interface object emits, in order, as the
// main window would hand them to the core. Header and source in the test support library.
class CommandRecorder : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        Command command;
        QVariant payload;
    };

    // Listens to `source`'s `command(Command,QVariant)` signal.
    explicit CommandRecorder(QObject *source);

    QList<Entry> entries() const { return m_entries; }
    // The recorded commands of one kind, in order.
    QList<QVariant> payloads(Command command) const;
    int count(Command command) const { return payloads(command).size(); }
    int size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // The payload of the last command of that kind as a T; a default T when there is none.
    template<typename T>
    T last(Command command) const
    {
        const QList<QVariant> all = payloads(command);
        return all.isEmpty() ? T() : all.last().value<T>();
    }

private slots:
    void record(Command command, QVariant payload);

private:
    QList<Entry> m_entries;
};
