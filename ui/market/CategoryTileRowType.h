#pragma once

#include <QObject>

// The proportions of a market row of two banners side by side, by row type (0 to 3): each
// banner's width and their common height as shares of the row's width. Types outside the
// table take the proportions of type 0. GUI thread.
class CategoryTileRowType : public QObject
{
    Q_OBJECT

public:
    explicit CategoryTileRowType(int type, QObject *parent = nullptr);

    int type() const { return m_type; }
    // The second banner's share for index 1, the first banner's for any other index.
    double widthRatio(int index) const;
    double heightRatio() const { return m_heightRatio; }

private:
    int m_type;
    double m_firstWidthRatio;
    double m_secondWidthRatio;
    double m_heightRatio;
};
