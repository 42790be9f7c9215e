/*
 * Reads the items of market rows from JSON in layers: a derived fromJson() runs its parent's first
 * and then adds the keys of its own class. The verdict rests on the id alone, so an item without a
 * title, picture or action is still accepted.
 */
#include "model/landing/LandingRowItems.h"

#include "model/JsonRead.h"
#include "model/landing/LandingKeys.h"

using JsonRead::text;
using JsonRead::wholeInt;

void LandingRowItemBase::clear()
{
    *this = LandingRowItemBase();
}

bool LandingRowItemBase::isEmpty() const
{
    return m_id == -1;
}

bool LandingRowItemBase::fromJson(const QJsonObject &json)
{
    m_title = text(json, LandingKeys::Title);
    m_id = wholeInt(json.value(LandingKeys::Id));
    m_image = text(json, LandingKeys::Image);
    m_action = text(json, LandingKeys::Action);
    m_actionData = text(json, LandingKeys::ActionData);
    return !isEmpty();
}

// Overridden because the base version assigns only the base part and would leave m_o as it was.
void LandingOrderedItem::clear()
{
    *this = LandingOrderedItem();
}

bool LandingOrderedItem::fromJson(const QJsonObject &json)
{
    // The parent's result can be ignored: isEmpty() looks at the same id again at the end.
    LandingRowItemBase::fromJson(json);
    m_o = wholeInt(json.value(LandingKeys::Order));
    return !isEmpty();
}

void LandingRowCategoryItem::clear()
{
    *this = LandingRowCategoryItem();
}

bool LandingRowCategoryItem::fromJson(const QJsonObject &json)
{
    LandingOrderedItem::fromJson(json);
    m_subtitle = text(json, LandingKeys::Subtitle);
    m_bt = text(json, LandingKeys::ButtonText);
    m_ba = text(json, LandingKeys::ButtonAction);
    m_bad = text(json, LandingKeys::ButtonActionData);
    return !isEmpty();
}

void LandingItemBarItem::clear()
{
    *this = LandingItemBarItem();
}

bool LandingItemBarItem::fromJson(const QJsonObject &json)
{
    LandingOrderedItem::fromJson(json);
    m_widthFactor = wholeInt(json.value(LandingKeys::WidthFactor));
    return !isEmpty();
}
