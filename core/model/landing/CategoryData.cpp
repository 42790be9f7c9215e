/*
 * Reads a category page from JSON, replacing every field in turn, so a used record can be read
 * into again without clear().
 */
#include "model/landing/CategoryData.h"

#include "model/JsonRead.h"
#include "model/landing/LandingKeys.h"

void CategoryData::clear()
{
    *this = CategoryData();
}

bool CategoryData::isEmpty() const
{
    return m_categoryId == -1;
}

bool CategoryData::fromJson(const QJsonObject &json)
{
    m_title = JsonRead::text(json, LandingKeys::CategoryTitle);
    m_categoryId = JsonRead::wholeInt(json.value(LandingKeys::CategoryId));
    m_image = JsonRead::text(json, LandingKeys::CategoryImage);
    // Anything but an array gives an empty one; the page then has no tiles, yet still counts as
    // read unless its id is -1.
    m_itemsJson = json.value(LandingKeys::Items).toArray();
    m_items.clear();
    for (const QJsonValue &element : qAsConst(m_itemsJson)) {
        LandingRowCategoryItem item;
        if (item.fromJson(element.toObject()))
            m_items.append(item);
    }
    return !isEmpty();
}
