#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

class CrashDumpUploader;

// Writes a small dump file when the process dies of a fatal signal, and sends the dumps
// that earlier runs left. A dump holds the signal, the version, the program's load
// address and the stack's frame addresses: never memory contents. Process-wide, created
// on first use; set up on the GUI thread before other threads start.
class CrashHandler
{
public:
    static constexpr const char *DumpSuffix = ".dmp";

    static CrashHandler &instance();

    // Creates the folder when missing and installs the handler for fatal signals. The
    // version written into dumps is the application version at this moment. False when
    // the folder cannot be made; the process then runs without dumps.
    bool init(const QString &dumpFolder);
    QString dumpFolder() const;

    void setUploadUrl(const QUrl &url);
    QUrl uploadUrl() const;

    // Posts every dump in the folder in the background (see CrashDumpUploader); needs a
    // running application object.
    void sendPendingDumps();
    CrashDumpUploader *uploader() const;

private:
    CrashHandler() = default;
    CrashHandler(const CrashHandler &) = delete;
    CrashHandler &operator=(const CrashHandler &) = delete;

    QString m_dumpFolder;
    QUrl m_uploadUrl;
    QPointer<CrashDumpUploader> m_uploader;
};
