/*
 * Keeps entity offsets counted from the start of the whole text when results are joined, and
 * leaves the finding to TextEntityParser.
 */
#include "text/EntityParseResult.h"

#include "text/TextEntityParser.h"

EntityParseResult::EntityParseResult(const QString &text, const QVector<TextEntity> &entities)
    : text(text), entities(entities)
{
}

void EntityParseResult::append(const EntityParseResult &other)
{
    // Taken before text grows: with 5 units here, an entity at 2 in other lands at 7.
    const int shift = text.size();
    for (TextEntity entity : other.entities) {
        entity.shiftRight(shift);
        entities.append(entity);
    }
    text += other.text;
}

void EntityParseResult::collectEntities(unsigned flags)
{
    TextEntityParser(text, flags).collectInto(entities);
}

bool EntityParseResult::operator==(const EntityParseResult &other) const
{
    return text == other.text && entities == other.entities;
}
