#pragma once

#include <QString>

// The kind of upload session asked of the file server, sent as the session's "Type".
namespace UploadSessionType {
enum Type {
    None = 0,
    Normal = 1,
    Static = 2,
};

// "normal" or "static"; empty for any other value.
QString toString(int type);
// The value of an exact (case-sensitive) word; None for anything else.
Type fromString(const QString &word);
} // namespace UploadSessionType
