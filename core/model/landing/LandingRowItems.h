#pragma once

#include "runtime/AbstractJsonable.h"

#include <QJsonObject>
#include <QString>

// One picture, tile or banner of a market row as the server describes it: title, id,
// picture URL and the action a click runs. Value records, read from JSON only and never
// changed after reading, so rows may share them across threads.
class LandingRowItemBase : public AbstractJsonable
{
public:
    LandingRowItemBase() = default;
    LandingRowItemBase(const LandingRowItemBase &) = default;
    LandingRowItemBase &operator=(const LandingRowItemBase &) = default;
    ~LandingRowItemBase() override = default;

    void clear() override;
    // True while the id is -1; a read item practically never is (a missing id reads 0).
    bool isEmpty() const override;
    // "ti", "id", "im", "a", "ad"; true unless the item is empty.
    bool fromJson(const QJsonObject &json) override;

    QString getTitle() const { return m_title; }
    int getId() const { return m_id; }
    QString getImage() const { return m_image; }
    QString getAction() const { return m_action; }
    QString getActionData() const { return m_actionData; }

private:
    QString m_title;
    int m_id = -1;
    QString m_image;
    QString m_action;
    QString m_actionData;
};

// An item with the server's order number "o", which is carried and never read.
class LandingOrderedItem : public LandingRowItemBase
{
public:
    void clear() override;
    bool fromJson(const QJsonObject &json) override;
    int getO() const { return m_o; }

private:
    int m_o = -1;
};

// An item of a picture slider.
class LandingRowSliderItem : public LandingOrderedItem
{
};

// A channel tile of a suggestion board or a category page; "bt", "ba" and "bad" are
// carried and never read.
class LandingRowCategoryItem : public LandingOrderedItem
{
public:
    void clear() override;
    bool fromJson(const QJsonObject &json) override;
    QString getSubtitle() const { return m_subtitle; }
    QString getBt() const { return m_bt; }
    QString getBa() const { return m_ba; }
    QString getBad() const { return m_bad; }

private:
    QString m_subtitle;
    QString m_bt;
    QString m_ba;
    QString m_bad;
};

// One of the two banners of a slide-show row.
class LandingRowSlideShowItem : public LandingOrderedItem
{
};

// The picture of a wide banner row.
class LandingBannerItem : public LandingRowItemBase
{
};

// A small picture of an item bar, `widthFactor` times as wide as it is high.
class LandingItemBarItem : public LandingOrderedItem
{
public:
    void clear() override;
    bool fromJson(const QJsonObject &json) override;
    int getWidthFactor() const { return m_widthFactor; }

private:
    int m_widthFactor = -1;
};
