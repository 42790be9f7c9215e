#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>

// One page of a package list that a market page asks for: which list, from where, how many.
class StickerPackageRequest : public AbstractData
{
public:
    enum ListType {
        NoList = 0,
        Newest = 1,
        MostDownloaded = 2,
    };

    StickerPackageRequest() = default;
    StickerPackageRequest(int type, int offset, int count)
        : m_type(type), m_offset(offset), m_count(count) {}

    // Sets all three to 0.
    void clear() override;
    // True when no list is named or no package is asked for.
    bool isEmpty() const override;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Index of the page's first package.
    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

private:
    int m_type = NoList;
    int m_offset = 0;
    int m_count = 0;
};

Q_DECLARE_METATYPE(StickerPackageRequest)
