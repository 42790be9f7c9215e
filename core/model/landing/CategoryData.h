#pragma once

#include "model/landing/LandingRowItems.h"
#include "runtime/AbstractJsonable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One category page of the channel market: title, header picture and channel tiles, read
// from a "Get Category Items" reply. A value record; travels to the interface as a
// command answer.
class CategoryData : public AbstractJsonable
{
public:
    CategoryData() = default;
    CategoryData(const CategoryData &) = default;
    CategoryData &operator=(const CategoryData &) = default;
    ~CategoryData() override = default;

    void clear() override;
    // True while the id is -1.
    bool isEmpty() const override;
    // "Title", "CategoryId", "Image" and the "Items" that read (an item with id -1 is
    // skipped); false when the page is empty.
    bool fromJson(const QJsonObject &json) override;

    QString getTitle() const { return m_title; }
    int getCategoryId() const { return m_categoryId; }
    QString getImage() const { return m_image; }
    QJsonArray getItemsJson() const { return m_itemsJson; }
    QList<LandingRowCategoryItem> getItems() const { return m_items; }

private:
    QString m_title;
    int m_categoryId = -1;
    QString m_image;
    QJsonArray m_itemsJson;
    QList<LandingRowCategoryItem> m_items;
};

Q_DECLARE_METATYPE(CategoryData)
