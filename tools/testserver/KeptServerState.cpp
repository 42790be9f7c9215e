/*
 * Joins the registered parts into one compact JSON text and compares it with the text last read or
 * written, so that an unchanged state costs no write. Parts must be added before restore(), which
 * hands each its stored object and then sets the text save() compares against.
 */
#include "testserver/KeptServerState.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

KeptServerState::KeptServerState(const QString &path)
    : m_path(path)
{
}

void KeptServerState::add(const Part &part)
{
    m_parts.append(part);
}

QByteArray KeptServerState::text() const
{
    // QJsonObject keeps its keys sorted, so equal states give equal bytes whatever order the parts
    // were added in.
    QJsonObject state;
    for (const Part &part : m_parts)
        state.insert(part.name, part.save());
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

bool KeptServerState::restore(QString *error)
{
    QFile file(m_path);
    if (!file.exists()) {
        // What is served now counts as written: no file appears until something changes.
        m_written = text();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = m_path + QStringLiteral(" cannot be read: ") + file.errorString();
        return false;
    }
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    if (!document.isObject()) {
        *error = m_path + QStringLiteral(" is not the test server's state: ") + parsed.errorString();
        return false;
    }
    const QJsonObject state = document.object();
    for (const Part &part : m_parts) {
        // A part the file does not hold yet (an earlier server's file) stays as served.
        if (state.contains(part.name) && !part.restore(state.value(part.name).toObject())) {
            *error = m_path + QStringLiteral(": its part \"%1\" cannot be read").arg(part.name);
            return false;
        }
    }
    m_written = text();
    return true;
}

bool KeptServerState::save()
{
    const QByteArray now = text();
    if (now == m_written)
        return true;
    // QSaveFile replaces the old file only at commit(); after a failure m_written stays behind, so
    // the next save() tries again.
    QSaveFile file(m_path);
    // What the accounts wrote is theirs only.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(now) != now.size() || !file.commit())
        return false;
    m_written = now;
    return true;
}
