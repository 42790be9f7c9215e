#pragma once

#include <QString>

// Where an uploaded file will be used; the file server takes it as the session's "category".
namespace UploadCategory {
enum Type {
    None = 0,
    Private = 1,
    Group = 2,
    Channel = 3,
    Avatar = 4,
};

// "private", "group", "channel" or "avatar"; empty for any other value.
QString toString(int type);
// The value of an exact (case-sensitive) word; None for anything else.
Type fromString(const QString &word);
} // namespace UploadCategory
