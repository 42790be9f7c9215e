#pragma once

#include "model/landing/LandingRows.h"
#include "runtime/AbstractJsonable.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>

// One landing page of the channel market: its id and its rows top to bottom, read from a
// "Get Landing" reply. A value record; travels to the interface as a command answer.
class LandingData : public AbstractJsonable
{
public:
    LandingData() = default;
    LandingData(const LandingData &) = default;
    LandingData &operator=(const LandingData &) = default;
    ~LandingData() override = default;

    // Id -1, no rows.
    void clear() override;
    // True without rows or with id -1.
    bool isEmpty() const override;
    // "LandingPageId" and the "Rows" that have items (the others are dropped); false when
    // the page is empty. The caller clears the record first.
    bool fromJson(const QJsonObject &json) override;

    int getLandingPageId() const { return m_landingPageId; }
    QList<LandingRows> getRows() const { return m_rows; }

private:
    int m_landingPageId = -1;
    QList<LandingRows> m_rows;
};

Q_DECLARE_METATYPE(LandingData)
