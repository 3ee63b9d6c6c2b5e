#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

/**
    Another typeface's glyphs, drawn larger or smaller and on another baseline.

    The framework measures a face's glyphs in units of its line height, and the platforms read
    that height from different tables of one font file: FreeType (Linux) from the `hhea`
    ascender and descender, GDI (Windows) from the OS/2 table's win ascent and descent. For the
    embedded faces the two differ by a fifth to more than a quarter, so a font of one height drew
    that much smaller on Windows. Wrapped in this typeface with the figures `lineHeightsOf` reads
    from the font file, a GDI face measures, places and draws its text as FreeType's does.

    Message thread only, as the face it wraps.
*/
class RescaledTypeface : public juce::Typeface
{
public:
    struct LineHeights
    {
        float scale;  // a glyph's size in FreeType's units over its size in GDI's
        float ascent; // the ascent as a share of FreeType's line height
    };

    /** What turns GDI's measure of a font file into FreeType's, or nothing when the file's tables
        can't be read or give no height. */
    static std::optional<LineHeights> lineHeightsOf (const void* fontFileData, std::size_t size);

    RescaledTypeface (juce::Typeface::Ptr face, LineHeights heights);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    bool isSuitableForFont (const juce::Font& font) const override;
    bool isHinted() const override;

private:
    const juce::Typeface::Ptr face;
    const LineHeights heights;

    JUCE_DECLARE_NON_COPYABLE (RescaledTypeface)
};
