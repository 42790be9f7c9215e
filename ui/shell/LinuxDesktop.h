#pragma once

#include <QString>
#include <QStringList>

// Registers the program with the desktop's application database of the signed-in user: its
// desktop entry, installed with the desktop-file tools into the user's applications folder,
// and its icon in the user's icons folder (kept when present). Reports nothing: a missing
// home, tool or folder leaves the start as it was. No state; made where it is needed and run
// once per start, off the GUI thread once the window shows.
class LinuxDesktop
{
public:
    static constexpr int kDefaultToolTimeoutMs = 10000;
    static const QString kEntryName;
    static const QString kIconName;

    LinuxDesktop() = default;

    void registerDesktopFile(const QString &executablePath);

    // The user's home folder with a trailing "/": Qt's, or the password database's when
    // Qt's is the root; empty when neither is known.
    static QString homeDir();
    // The entry's lines for the program at this path; empty when the path holds a control
    // character, which no entry can carry.
    static QString entryText(const QString &executablePath);
    // Runs a program with its arguments, without a shell; true when it ended by itself with
    // status 0 within the time allowed (a program that runs longer is killed).
    bool psRunCommand(const QString &program, const QStringList &arguments) const;

    // How long each desktop tool may run (tests shorten it).
    void setToolTimeout(int milliseconds) { m_toolTimeoutMs = milliseconds; }

private:
    int m_toolTimeoutMs = kDefaultToolTimeoutMs;
};
