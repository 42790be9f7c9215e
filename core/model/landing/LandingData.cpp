/*
 * Builds a landing page from JSON, keeping the reply's row order and judging the result by the id
 * and the rows that survived.
 */
#include "model/landing/LandingData.h"

#include "model/JsonRead.h"
#include "model/landing/LandingKeys.h"

#include <QJsonArray>

void LandingData::clear()
{
    *this = LandingData();
}

bool LandingData::isEmpty() const
{
    return m_rows.isEmpty() || m_landingPageId == -1;
}

bool LandingData::fromJson(const QJsonObject &json)
{
    m_landingPageId = JsonRead::wholeInt(json.value(LandingKeys::LandingPageId));
    const QJsonArray rows = json.value(LandingKeys::Rows).toArray();
    // Rows are appended to those already held, which is why the record must be cleared beforehand.
    for (const QJsonValue &element : rows) {
        LandingRows row;
        if (row.fromJson(element.toObject()))
            m_rows.append(row);
    }
    return !isEmpty();
}
