/*
 * Keeps a source's commands in arrival order and filters them by kind on request.
 */
#include "support/CommandRecorder.h"

CommandRecorder::CommandRecorder(QObject *source)
{
    // Matched by signature at run time, so the source needs no common base class.
    connect(source, SIGNAL(command(Command, QVariant)), this, SLOT(record(Command, QVariant)));
}

QList<QVariant> CommandRecorder::payloads(Command command) const
{
    QList<QVariant> found;
    for (const Entry &entry : m_entries) {
        if (entry.command == command)
            found.append(entry.payload);
    }
    return found;
}

void CommandRecorder::record(Command command, QVariant payload)
{
    m_entries.append({command, payload});
}
