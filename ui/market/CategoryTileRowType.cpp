/*
 * Looks up a row type in a fixed table once, at construction, and answers later queries from the
 * copied shares.
 */
#include "market/CategoryTileRowType.h"

#include <array>

namespace {

struct Ratios {
    double firstWidth;
    double secondWidth;
    double height;
};

// The position is the row type, so the order matters. The two widths of an entry add up to 1.
constexpr std::array<Ratios, 4> kRatios{{
    {0.5, 0.5, 0.3},
    {0.65, 0.35, 0.3},
    {0.35, 0.65, 0.3},
    {0.5, 0.5, 0.25},
}};

} // namespace

CategoryTileRowType::CategoryTileRowType(int type, QObject *parent)
    : QObject(parent)
    , m_type(type)
{
    // type() still returns the number as given: 7 reads back as 7 with the shares 0.5, 0.5 and
    // 0.3.
    const Ratios &ratios = type >= 0 && type < int(kRatios.size()) ? kRatios[std::size_t(type)] : kRatios[0];
    m_firstWidthRatio = ratios.firstWidth;
    m_secondWidthRatio = ratios.secondWidth;
    m_heightRatio = ratios.height;
}

double CategoryTileRowType::widthRatio(int index) const
{
    return index == 1 ? m_secondWidthRatio : m_firstWidthRatio;
}
