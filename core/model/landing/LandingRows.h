#pragma once

#include "model/landing/LandingRowItems.h"
#include "runtime/AbstractJsonable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>

// The kinds of market row; the wire word of each is its name ("SLIDER", ...), compared
// exactly. Any other word, or none, is OTHER.
enum class LandingRowType {
    SLIDER = 0,
    CATEGORY = 1,
    SLIDESHOW = 2,
    DORVA_CHANNELS = 3,
    BANNER = 4,
    ITEM_BAR = 5,
    OTHER = 6,
};

// One row of a landing page: its kind, title and items. A value record read from JSON
// only; copies share the (never changed) item objects, so a row may cross threads inside
// a queued payload.
class LandingRows : public AbstractJsonable
{
public:
    using Item = QSharedPointer<const LandingRowItemBase>;

    LandingRows() = default;
    LandingRows(const LandingRows &) = default;
    LandingRows &operator=(const LandingRows &) = default;
    ~LandingRows() override = default;

    void clear() override;
    // True while the row has no item.
    bool isEmpty() const override;
    // Reads the row's keys for its kind and builds its items; true when it has at least
    // one item. A BANNER row always has exactly one, DORVA_CHANNELS and OTHER rows none.
    bool fromJson(const QJsonObject &json) override;

    static LandingRowType typeFromWord(const QString &word);

    // The same kind, keys and raw items: a row read again from an unchanged reply.
    bool operator==(const LandingRows &other) const;
    bool operator!=(const LandingRows &other) const { return !(*this == other); }

    LandingRowType getType() const { return m_type; }
    QString getTitle() const { return m_title; }
    int getO() const { return m_o; }
    // For a CATEGORY row the category page its see-all button opens.
    int getId() const { return m_id; }
    QJsonArray getItemsJson() const { return m_itemsJson; }
    // Seconds each slide stays; 0 keeps the slider's own interval.
    int getSliderInterval() const { return m_sliderInterval; }
    int getNu() const { return m_nu; }
    bool getHaveMore() const { return m_haveMore; }
    QString getImage() const { return m_image; }
    int getHeightPercent() const { return m_heightPercent; }
    // In array order; each of the class the row's kind names (LandingRowSliderItem, ...).
    QList<Item> getItems() const { return m_items; }

private:
    // One item of class T per element of the raw items, each appended whatever its read gave.
    template <class T>
    void readEveryItem();
    template <class T>
    void appendItem(const QJsonObject &json);

    LandingRowType m_type = LandingRowType::OTHER;
    QString m_title;
    int m_o = -1;
    int m_id = -1;
    QJsonArray m_itemsJson;
    int m_sliderInterval = 0;
    int m_nu = 0;
    bool m_haveMore = false;
    QString m_image;
    int m_heightPercent = 0;
    QList<Item> m_items;
};
