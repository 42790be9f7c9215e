#pragma once

#include <QFont>
#include <QMap>

// The interface's font service: one of three bundled families (the preference "_font"),
// each in a regular, a bold and two "(EngNum)" cuts with Latin digits, answered by line
// height in pixels from tables measured once at first use. The language and "_font" in
// force then hold for the run. One process-wide instance; GUI thread only.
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
    Fonts();
    void loadFonts();
    void buildFontMaps();
    static QFont find(const QMap<int, QFont> &fonts, const QFont &fallback, int pixelSize, double factor);

    QMap<int, QFont> m_regularFonts;
    QMap<int, QFont> m_boldFonts;
    QMap<int, QFont> m_engNumFonts;
    QMap<int, QFont> m_engNumBoldFonts;
    double m_sizeFactor = 1.0;
    QFont m_regularFont;
    QFont m_engNumFont;
    QFont m_boldFont;
    QFont m_engNumBoldFont;
};
