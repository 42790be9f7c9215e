#include "model/landing/LandingRows.h"

#include "model/JsonRead.h"
#include "model/landing/LandingKeys.h"

#include <QHash>

using JsonRead::text;
using JsonRead::wholeInt;

namespace {

const QHash<QString, LandingRowType> &rowWords()
{
    static const QHash<QString, LandingRowType> words{
        {QStringLiteral("SLIDER"), LandingRowType::SLIDER},
        {QStringLiteral("CATEGORY"), LandingRowType::CATEGORY},
        {QStringLiteral("SLIDESHOW"), LandingRowType::SLIDESHOW},
        {QStringLiteral("DORVA_CHANNELS"), LandingRowType::DORVA_CHANNELS},
        {QStringLiteral("BANNER"), LandingRowType::BANNER},
        {QStringLiteral("ITEM_BAR"), LandingRowType::ITEM_BAR},
    };
    return words;
}

} // namespace

void LandingRows::clear()
{
    *this = LandingRows();
}

bool LandingRows::isEmpty() const
{
    return m_items.isEmpty();
}

LandingRowType LandingRows::typeFromWord(const QString &word)
{
    return rowWords().value(word, LandingRowType::OTHER);
}

bool LandingRows::operator==(const LandingRows &other) const
{
    // The items are read from the raw array, so comparing it compares them.
    return m_type == other.m_type && m_title == other.m_title && m_o == other.m_o && m_id == other.m_id
        && m_sliderInterval == other.m_sliderInterval && m_nu == other.m_nu && m_haveMore == other.m_haveMore
        && m_image == other.m_image && m_heightPercent == other.m_heightPercent && m_itemsJson == other.m_itemsJson;
}

template <class T>
void LandingRows::appendItem(const QJsonObject &json)
{
    auto item = QSharedPointer<T>::create();
    item->fromJson(json);
    m_items.append(item);
}

template <class T>
void LandingRows::readEveryItem()
{
    for (const QJsonValue &element : qAsConst(m_itemsJson))
        appendItem<T>(element.toObject());
}

bool LandingRows::fromJson(const QJsonObject &json)
{
    m_title = text(json, LandingKeys::Title);
    m_o = wholeInt(json.value(LandingKeys::Order));
    m_itemsJson = json.value(LandingKeys::Items).toArray();
    m_type = typeFromWord(text(json, LandingKeys::Type));
    switch (m_type) {
    case LandingRowType::SLIDER:
        m_sliderInterval = wholeInt(json.value(LandingKeys::SliderInterval));
        readEveryItem<LandingRowSliderItem>();
        break;
    case LandingRowType::CATEGORY:
        m_nu = wholeInt(json.value(LandingKeys::Nu));
        // Only a number counts: a JSON true reads as 0, so no see-all button.
        m_haveMore = wholeInt(json.value(LandingKeys::HaveMore)) != 0;
        m_image = text(json, LandingKeys::Image);
        readEveryItem<LandingRowCategoryItem>();
        break;
    case LandingRowType::SLIDESHOW:
        readEveryItem<LandingRowSlideShowItem>();
        break;
    case LandingRowType::BANNER:
        m_heightPercent = wholeInt(json.value(LandingKeys::HeightPercent));
        // A banner row is shown from its first item only, and even without one (at() of an
        // empty array is undefined, read as an empty object).
        appendItem<LandingBannerItem>(m_itemsJson.at(0).toObject());
        break;
    case LandingRowType::ITEM_BAR:
        m_heightPercent = wholeInt(json.value(LandingKeys::HeightPercent));
        readEveryItem<LandingItemBarItem>();
        break;
    case LandingRowType::DORVA_CHANNELS:
    case LandingRowType::OTHER:
        break;
    }
    // A board's id travels as decimal text; every other row's as a number.
    const QJsonValue id = json.value(LandingKeys::Id);
    m_id = m_type == LandingRowType::CATEGORY ? (id.isString() ? JsonRead::decimalInt(id.toString()) : 0)
                                              : wholeInt(id);
    return !isEmpty();
}
