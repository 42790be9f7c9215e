#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The file-server host pairs through which stored file and avatar URLs are read: each
// looked-for host name is replaced by its partner. Process-wide and readable from any
// thread; the built-in pairs apply until the "FileServerHostTable" setting replaces them.
class FileServerHostTable
{
public:
    using HostPair = QPair<QString, QString>; // looked-for host, replacement host

    // The setting that holds the table: a JSON array of two-string arrays.
    static QString settingKey();

    static QVector<HostPair> defaultPairs();
    static QVector<HostPair> pairs();

    // Replaces the table; refuses (false, table kept) one that isUsable rejects.
    static bool setPairs(const QVector<HostPair> &pairs);
    static void resetToDefaults();

    // A usable table has at least one pair, no empty host, and no looked-for name that can
    // meet a replacement (inside it, around it or across its edges), so that a rewritten
    // URL passes through the rewrite unchanged.
    static bool isUsable(const QVector<HostPair> &pairs);

    static QString toSettingText(const QVector<HostPair> &pairs);
    // Parses the setting's text; false (out untouched) for text that is not a usable table.
    static bool fromSettingText(const QString &text, QVector<HostPair> *out);
    // Takes the table from the setting's text: empty text means the built-in pairs; text
    // that is not a usable table is refused and the current table stays.
    static bool applySetting(const QString &text);

    static QString rewrite(const QString &url);
    // Whether the host is one of the table's, looked-for or replacement (letter case aside).
    static bool isFileServerHost(const QString &host);
};

// The URL with every looked-for file-server host name replaced, pair by pair in table
// order (case-sensitive, anywhere in the text). Never fails.
QString rewriteFileServerUrl(const QString &url);
