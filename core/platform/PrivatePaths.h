#pragma once

#include <QFileDevice>
#include <QString>

// Creates the program's folders and files private to the user (folders 0700, files 0600)
// whatever the umask, so that the data folder, the databases, the crash dumps and the log
// are never readable by others. Stateless; safe on any thread.
class PrivatePaths
{
public:
    // Creates every missing folder of path, each owner-only; folders that exist keep their
    // mode. True when path is a folder afterwards.
    static bool makeFolder(const QString &path);
    // Creates the file owner-only (and its missing folders likewise) when it does not
    // exist; an existing file is left as it is. True when the file exists afterwards.
    static bool makeFile(const QString &path);
    // Narrows a file open for writing to its owner (0600), whatever the umask made it: for
    // every file of the user's data. True when it is so afterwards.
    static bool narrowToOwner(QFileDevice &file);
    // The permissions the user's umask gives a new file (0644 under the usual 022): for the
    // files the program hands over to the user's own folders.
    static QFileDevice::Permissions usualFilePermissions();
};
