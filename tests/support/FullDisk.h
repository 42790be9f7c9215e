#pragma once

#include <QString>

// A real full disk for a test: a small file system of its own (tmpfs) mounted over a
// folder, which the test fills to the last byte and empties again, so that the stores meet
// what they meet on a full disk (files can be made, nothing can be written). Needs the right
// to mount (root); `isReady` says whether it could, `errorString` why not. Unmounted when it
// goes; tools/test/run-isolated.sh also unmounts what a crashed test left. Test thread.
class FullDisk
{
public:
    // Mounts `bytes` of room over `folder` (made when missing; what it held is hidden meanwhile).
    FullDisk(const QString &folder, qint64 bytes);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isReady() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString folder() const { return m_folder; }

    // Takes every byte left with a file of its own; true when not one more byte can be written.
    bool fill();
    // Gives the room back.
    void free();
    bool isFilled() const { return m_filled; }

private:
    QString fillerPath() const;

    QString m_folder;
    QString m_error;
    bool m_mounted = false;
    bool m_filled = false;
};
