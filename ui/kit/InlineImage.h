#pragma once

#include <QString>

// An image file placed at a character position of a text shown by FlatTextArea. A value.
struct InlineImage
{
    // Document position; a negative one counts as 0.
    int position = 0;
    // File or resource path, also the image's resource name in the document.
    QString path;

    bool operator==(const InlineImage &other) const { return position == other.position && path == other.path; }
    bool operator!=(const InlineImage &other) const { return !(*this == other); }
};
