#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace TestSupport {

// True when a type is registered under `name`, reports that name and can be made.
bool isRegisteredAs(const QString &name);

// The values as a receiver on this thread gets them when a worker thread emits them
// through a queued connection, in order; fewer when they do not all arrive in time.
QList<QVariant> sendAcrossThreads(const QList<QVariant> &values);

} // namespace TestSupport
