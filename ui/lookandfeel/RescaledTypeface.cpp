/*
 * Wraps a typeface so its line height matches the span a font file's OS/2 table gives, while
 * keeping the wrapped face's glyphs. lineHeightsOf reads the hhea ascender and descender and the
 * OS/2 win ascent and descent, and yields the ratio of those spans plus the ascent's share. The
 * constructor takes that result, and every size-bearing answer from the wrapped face is multiplied
 * by the ratio.
 */
#include "RescaledTypeface.h"

#include <cstdint>
#include <cstring>

namespace
{
// Big-endian fields of an OpenType file, read only where the file holds them.
struct FontFile
{
    const std::uint8_t* data;
    std::size_t size;

    // Checking offset first and subtracting afterwards keeps offset + length from overflowing.
    bool has (std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }

    // Reads past the end unless has() was checked for these bytes.
    std::uint32_t u16 (std::size_t offset) const { return (std::uint32_t) ((data[offset] << 8) | data[offset + 1]); }
    std::uint32_t u32 (std::size_t offset) const { return (u16 (offset) << 16) | u16 (offset + 2); }
    int s16 (std::size_t offset) const { return (int) (std::int16_t) u16 (offset); }

    /** Where the table `tag` starts, when the file holds `length` bytes of it. */
    std::optional<std::size_t> table (const char* tag, std::size_t length) const
    {
        if (!has (0, 12))
            return std::nullopt;

        // The header's table count sits at offset 4, and 16-byte records follow from 12: tag, then
        // the table offset at 8.
        const auto tables = u16 (4);
        for (std::size_t i = 0; i < tables && has (12 + 16 * i, 16); ++i)
        {
            const auto record = 12 + 16 * i;
            // A table counts only when its first `length` bytes lie inside the file.
            if (std::memcmp (data + record, tag, 4) == 0 && has (u32 (record + 8), length))
                return u32 (record + 8);
        }

        return std::nullopt;
    }
};
} // namespace

std::optional<RescaledTypeface::LineHeights> RescaledTypeface::lineHeightsOf (const void* fontFileData,
                                                                              std::size_t size)
{
    const FontFile file{static_cast<const std::uint8_t*> (fontFileData), size};
    const auto hhea = file.table ("hhea", 8);
    // 78 bytes reach the two win fields at 74 and 76.
    const auto os2 = file.table ("OS/2", 78);
    if (!hhea || !os2)
        return std::nullopt;

    const auto ascender = file.s16 (*hhea + 4), descender = file.s16 (*hhea + 6);
    const auto winHeight = (int) (file.u16 (*os2 + 74) + file.u16 (*os2 + 76));
    // Ascender 800 and descender -200 give height 1000; win 900 + 300 gives scale 1.2 and ascent
    // 0.8.
    const auto height = ascender - descender;
    if (height <= 0 || winHeight <= 0)
        return std::nullopt;

    return LineHeights{(float) winHeight / (float) height, (float) ascender / (float) height};
}

RescaledTypeface::RescaledTypeface (juce::Typeface::Ptr f, LineHeights h) :
    juce::Typeface (f->getName(), f->getStyle()), face (std::move (f)), heights (h)
{
}

float RescaledTypeface::getAscent() const
{
    return heights.ascent;
}

float RescaledTypeface::getDescent() const
{
    // The ascent is a fraction of a unit height, so descent is the remainder.
    return 1.0f - heights.ascent;
}

float RescaledTypeface::getHeightToPointsFactor() const
{
    return face->getHeightToPointsFactor() * heights.scale;
}

float RescaledTypeface::getStringWidth (const juce::String& text)
{
    return face->getStringWidth (text) * heights.scale;
}

void RescaledTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                          juce::Array<float>& xOffsets)
{
    // The arrays may already hold entries, so only those appended here are scaled.
    const auto first = xOffsets.size();
    face->getGlyphPositions (text, glyphs, xOffsets);

    for (int i = first; i < xOffsets.size(); ++i)
        xOffsets.getReference (i) *= heights.scale;
}

bool RescaledTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The framework's own edge tables and vertical hinting are built from this outline, so they
    // follow the new size without further help.
    juce::Path outline;
    if (!face->getOutlineForGlyph (glyphNumber, outline))
        return false;

    outline.applyTransform (juce::AffineTransform::scale (heights.scale));
    path.addPath (outline);
    return true;
}

bool RescaledTypeface::isSuitableForFont (const juce::Font& font) const
{
    return face->isSuitableForFont (font);
}

bool RescaledTypeface::isHinted() const
{
    return face->isHinted();
}
