/*
 * Reads the file once into a set that answers lookups; each add then appends to it.
 */
#include "AnsweredMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AnsweredMessages::AnsweredMessages(const QString &path)
    : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        // readLine() keeps the newline, which would stop contains() from matching.
        const QString id = QString::fromUtf8(file.readLine()).trimmed();
        if (!id.isEmpty())
            m_ids.insert(id);
    }
}

bool AnsweredMessages::add(const QString &messageId)
{
    // Set first, so a failed write still leaves the id known until restart.
    m_ids.insert(messageId);
    QFile file(m_path);
    if (!QDir().mkpath(QFileInfo(m_path).path()) || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(messageId.toUtf8() + '\n') > 0;
}
