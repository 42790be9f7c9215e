// A reply of "Get Landing" or "Get Category Items", read as the market's page records;
// every row that a page keeps has an item, a banner row exactly one.
#include "FuzzSupport.h"

#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject json = Fuzz::object(data, size);
    LandingData landing;
    if (landing.fromJson(json)) {
        Fuzz::require(landing.getLandingPageId() != -1);
        for (const LandingRows &row : landing.getRows()) {
            Fuzz::require(!row.getItems().isEmpty());
            Fuzz::require(row.getType() != LandingRowType::BANNER || row.getItems().size() == 1);
        }
    }
    CategoryData category;
    category.fromJson(json);
    for (const LandingRowCategoryItem &item : category.getItems())
        Fuzz::require(!item.isEmpty());
    return 0;
}
