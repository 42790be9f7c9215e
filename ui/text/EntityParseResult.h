#pragma once

#include "text/TextEntity.h"

#include <QString>
#include <QVector>

// A plain text with the clickable pieces found in it, in offset order and never
// overlapping. A value; made by parseTextEntities (TextEntityParser.h).
class EntityParseResult
{
public:
    EntityParseResult() = default;
    EntityParseResult(const QString &text, const QVector<TextEntity> &entities);

    QString text;
    QVector<TextEntity> entities;

    bool isEmpty() const { return text.isEmpty(); }
    // Appends another result: its entities move right by this text's length.
    void append(const EntityParseResult &other);
    // Appends every entity found in text; flags choose mentions and hashtags
    // (TextEntityParser.h).
    void collectEntities(unsigned flags);

    bool operator==(const EntityParseResult &other) const;
    bool operator!=(const EntityParseResult &other) const { return !(*this == other); }
};
