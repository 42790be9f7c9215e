#pragma once

#include "files/FileManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QString>

// What the file database's tests share: files written for it to take, and its slots run on
// its own thread. Header only.
namespace FileStoreCalls {

// Writes content at path, making the missing folders.
inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Runs a slot on the store's own thread and returns once it has answered.
template <typename Call>
void onStore(FileManager *store, Call call)
{
    QMetaObject::invokeMethod(store, call, Qt::BlockingQueuedConnection);
}

} // namespace FileStoreCalls
