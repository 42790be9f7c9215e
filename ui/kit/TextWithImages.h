#pragma once

#include "kit/InlineImage.h"

#include <QList>
#include <QString>

// A plain text with image files to insert after it is set, in list order. A value.
struct TextWithImages
{
    QString text;
    QList<InlineImage> images;
};
