#pragma once

#include <QFont>
#include <QMap>

#include <memory>

// The interface's font service: one of three bundled families (the preference "_font"),
// each in a regular, a bold and two "(EngNum)" cuts with Latin digits, answered by line
// height in pixels: a request gets the cut at the largest point size (1 to 100) whose line
// height is the largest one not above it. A cut is added to the font database when a
// request first needs it, and each of its point sizes measured at most once. The "_font" in
// force at first use holds for the run; the cuts follow the interface language in force at
// each request, so a language chosen in the sign-in wizard holds for the whole session after
// it. One process-wide instance; GUI thread.
class Fonts
{
public:
    // Creates the service on first use, and anew after a change of the interface language;
    // the cuts load as requests need them.
    static Fonts *instance();
    // Destroys the service; the next instance() loads again.
    static void deleteInstance();

    // The cut whose line height is the largest not above pixelSize times the family's
    // factor; below the smallest height, the cut at the default point size. The bold flag
    // picks the bold cut and sets no weight.
    static QFont getFont(int pixelSize, bool bold);
    // The same from the "(EngNum)" cuts, for Latin digits in the Persian interface too.
    static QFont getEngNumFont(int pixelSize, bool bold);
    // The families of the "(EngNum)" cut, its fallback after it: what a run of text that
    // keeps its Latin digits (an id, a link, an address) is drawn in, at the size it has.
    static QStringList engNumFamilies(bool bold);

    QFont findFont(int pixelSize, bool bold) const;
    QFont findEngNumFont(int pixelSize, bool bold) const;
    double sizeFactor() const { return m_sizeFactor; }

private:
    // One font file of the family: added to the font database on first use, with its line
    // heights by point size measured on demand and kept.
    class Cut
    {
    public:
        // fallbackResource: the bundled font that draws the characters the cut lacks, or null.
        Cut(const char *resource, const char *fallbackResource);
        // The font at the largest point size whose height is not above target; the cut at
        // the default point size when even point size 1 is taller.
        QFont find(int target) const;

    private:
        const QFont &base() const;
        int heightAt(int pointSize) const;
        QFont atPointSize(int pointSize) const;

        const char *m_resource;
        const char *m_fallbackResource;
        mutable bool m_loaded = false;
        mutable QFont m_base;
        mutable QMap<int, int> m_heights;
    };
    using CutPointer = std::shared_ptr<const Cut>;

    Fonts();
    void loadFonts();
    QFont find(const CutPointer &cut, int pixelSize) const;

    // Shared where one cut stands for another (in English the ordinary cuts are the "(EngNum)" ones).
    CutPointer m_regularFont;
    CutPointer m_boldFont;
    CutPointer m_engNumFont;
    CutPointer m_engNumBoldFont;
    double m_sizeFactor = 1.0;
    // The interface language the regular and bold cuts were chosen for.
    int m_language = 0;
};
