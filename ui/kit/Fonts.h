#pragma once

#include <QFont>
#include <QMap>

// The interface's font service: one of three bundled families (the preference "_font"),
// each in a regular, a bold and two "(EngNum)" cuts with Latin digits, answered by line
// height in pixels: a request gets the cut at the largest point size (1 to 100) whose line
// height is the largest one not above it. Each point size is measured at most once, when a
// request first needs it. The language and "_font" in force at first use hold for the run.
// One process-wide instance; GUI thread only.
class Fonts
{
public:
    // Creates the service on first use: loads the family and measures it.
    static Fonts *instance();
    // Destroys the service; the next instance() loads again.
    static void deleteInstance();

    // The cut whose line height is the largest not above pixelSize times the family's
    // factor; below the smallest height, the cut at the default point size. The bold flag
    // picks the bold cut and sets no weight.
    static QFont getFont(int pixelSize, bool bold);
    // The same from the "(EngNum)" cuts, for Latin digits in the Persian interface too.
    static QFont getEngNumFont(int pixelSize, bool bold);

    QFont findFont(int pixelSize, bool bold) const;
    QFont findEngNumFont(int pixelSize, bool bold) const;
    double sizeFactor() const { return m_sizeFactor; }

private:
    // One cut's line heights by point size, measured on demand and kept.
    class HeightTable
    {
    public:
        explicit HeightTable(const QFont &base = QFont());
        // The font at the largest point size whose height is not above target; the base
        // font (the default point size) when even point size 1 is taller.
        QFont find(int target) const;

    private:
        int heightAt(int pointSize) const;
        QFont atPointSize(int pointSize) const;

        QFont m_base;
        mutable QMap<int, int> m_heights;
    };

    Fonts();
    void loadFonts();
    void buildFontMaps();
    QFont find(const HeightTable &table, int pixelSize) const;

    HeightTable m_regularFonts;
    HeightTable m_boldFonts;
    HeightTable m_engNumFonts;
    HeightTable m_engNumBoldFonts;
    double m_sizeFactor = 1.0;
    QFont m_regularFont;
    QFont m_engNumFont;
    QFont m_boldFont;
    QFont m_engNumBoldFont;
};
