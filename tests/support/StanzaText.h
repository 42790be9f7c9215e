#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace TestSupport {

using StanzaBodies = QList<QPair<QString, QString>>;

// The text of a message stanza as the server keeps it: one "body" per key, keyed by
// "xml:lang", and the unkeyed text body when `text` is not empty. Attributes left empty
// are not written.
QString messageStanza(const QString &from, const QString &to, const QString &type,
                      const QString &id, const StanzaBodies &bodies, const QString &text = QString());

// A text message's bodies: its two types and send time.
StanzaBodies textMessageBodies(const QString &majorType, qint64 sendTime);

} // namespace TestSupport
