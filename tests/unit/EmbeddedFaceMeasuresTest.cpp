// Text drawn in the embedded faces has one size and one place on every platform: the figures
// below are what the Linux build draws, and the Windows build must draw the same within a
// pixel's rounding.

#include <gtest/gtest.h>

#include "ui/lookandfeel/RescaledTypeface.h"
#include "ui/lookandfeel/SharedLookAndFeel.h"
#include "ui/lookandfeel/UiFonts.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
struct Measures
{
    float advance = 0.0f;        // the string's width as the font measures it
    juce::Rectangle<int> ink;    // what it draws, relative to its start on the baseline
    juce::Rectangle<int> inkBox; // what it draws centred in a box twice its height
};

// The ink of `text` drawn in white: left on its baseline at (10, 2 * height), and centred in a
// box 2 * height high below that, so both the size and the vertical placement show.
Measures measure (const juce::Font& font, const juce::String& text)
{
    const auto h = font.getHeight();
    const int width = (int) std::ceil (font.getStringWidthFloat (text) * 1.6f + 20.0f);
    const int baseline = (int) std::round (2.0f * h);
    const juce::Rectangle<int> box (10, (int) std::round (3.0f * h), width - 20, (int) std::round (2.0f * h));
    juce::Image image (juce::Image::ARGB, width, box.getBottom() + 4, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 10, baseline);
        g.drawText (text, box, juce::Justification::centred, false);
    }

    auto inkIn = [&image] (juce::Rectangle<int> area)
    {
        int x0 = area.getRight(), y0 = area.getBottom(), x1 = -1, y1 = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 96)
                {
                    x0 = std::min (x0, x);
                    y0 = std::min (y0, y);
                    x1 = std::max (x1, x);
                    y1 = std::max (y1, y);
                }
        return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    };

    Measures m;
    m.advance = font.getStringWidthFloat (text);
    m.ink = inkIn ({0, 0, width, box.getY()}).translated (-10, -baseline);
    m.inkBox = inkIn (box).translated (-box.getX(), -box.getY());
    return m;
}

struct FaceCase
{
    const char* face;
    bool mono, bold;
    float height;
    const char* text;
    float advance;
    int inkX, inkTop, inkWidth, inkHeight; // relative to the start on the baseline
    int boxTop;                            // the ink's top when centred in a box 2 x height
};

juce::Font fontOf (const FaceCase& c)
{
    return juce::Font (c.mono ? juce::Font::getDefaultMonospacedFontName() : getUiTypefaceName(), c.height,
                       c.bold ? juce::Font::bold : juce::Font::plain);
}

// clang-format off
const FaceCase faceCases[] = {
    // face             mono   bold   height text          advance inkX top width height boxTop
    {"sans regular",    false, false, 10.0f, "FREQUENCY",  62.780f, 1,  -8, 61,   9,     4},
    {"sans regular",    false, false, 24.0f, "250 Hz",     76.032f, 1, -18, 74,  19,    11},
    {"sans bold",       false, true,  10.0f, "TRIGGER",    45.560f, 0,  -8, 45,   8,     4},
    {"sans bold",       false, true,  24.0f, "FENMARQ",   121.320f, 2, -18, 119, 19,    11},
    {"mono regular",    true,  false, 11.0f, "-12.5 dB",   52.800f, 1,  -7, 51,   7,     5},
    {"mono regular",    true,  false, 24.0f, "2.2k Hz",   100.800f, 2, -15, 96,  16,    11},
    {"mono bold",       true,  true,  11.0f, "1/16 D",     39.600f, 1,  -8, 38,   9,     5},
    {"mono bold",       true,  true,  24.0f, "80 ms",      72.000f, 2, -15, 68,  16,    11},
};
// clang-format on
} // namespace

TEST (EmbeddedFaceMeasures, TextHasTheSizeAndPlaceOfTheLinuxBuild)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<SharedLookAndFeel> look;

    if (isUiTypefaceInstalled())
        GTEST_SKIP() << "the machine has the UI typeface itself";

    for (const auto& c : faceCases)
    {
        const auto m = measure (fontOf (c), c.text);
        SCOPED_TRACE (juce::String (c.face) + " " + juce::String (c.height) + " px \"" + c.text + "\"");
        // A pixel either way is the renderer's rounding; a face sized by other metrics is off by a
        // quarter, several pixels at these heights.
        EXPECT_NEAR (m.advance, c.advance, 0.02f * c.advance);
        EXPECT_NEAR (m.ink.getX(), c.inkX, 1);
        EXPECT_NEAR (m.ink.getY(), c.inkTop, 1);
        EXPECT_NEAR (m.ink.getWidth(), c.inkWidth, 1);
        EXPECT_NEAR (m.ink.getHeight(), c.inkHeight, 1);
        EXPECT_NEAR (m.inkBox.getY(), c.boxTop, 1);
    }
}

TEST (EmbeddedFaceMeasures, LineHeightsAreReadFromEachFontFile)
{
    // The win ascent and descent over the hhea ascender and descender, as the files hold them.
    struct Case
    {
        const char* face;
        const char* data;
        int size;
        float scale, ascent;
    };

    const Case cases[] = {
        {"sans regular", FenmarqBinary::NimbusSansRegular_otf, FenmarqBinary::NimbusSansRegular_otfSize,
         (1075.0f + 299.0f) / 1000.0f, 0.729f},
        {"sans bold", FenmarqBinary::NimbusSansBold_otf, FenmarqBinary::NimbusSansBold_otfSize,
         (1070.0f + 307.0f) / 1000.0f, 0.729f},
        {"mono regular", FenmarqBinary::NimbusMonoPSRegular_otf, FenmarqBinary::NimbusMonoPSRegular_otfSize,
         (933.0f + 317.0f) / 1000.0f, 0.603f},
        {"mono bold", FenmarqBinary::NimbusMonoPSBold_otf, FenmarqBinary::NimbusMonoPSBold_otfSize,
         (1007.0f + 393.0f) / 1000.0f, 0.603f},
    };

    for (const auto& c : cases)
    {
        const auto heights = RescaledTypeface::lineHeightsOf (c.data, (std::size_t) c.size);
        ASSERT_TRUE (heights.has_value()) << c.face;
        EXPECT_FLOAT_EQ (heights->scale, c.scale) << c.face;
        EXPECT_FLOAT_EQ (heights->ascent, c.ascent) << c.face;

        // A file cut short reads nothing beyond the cut: too short for its tables, it gives
        // nothing rather than a guess; still holding them, it gives the same figures.
        for (const auto cut : {0, 11, 12 + 16 * 2, c.size / 2, c.size - 1})
        {
            if (const auto part = RescaledTypeface::lineHeightsOf (c.data, (std::size_t) cut))
                EXPECT_FLOAT_EQ (part->scale, c.scale) << c.face << " cut at " << cut;
            else
                EXPECT_LT (cut, c.size / 2 + 1) << c.face << " cut at " << cut;
        }
    }

    const char garbage[] = "not a font at all, just some text that is long enough";
    EXPECT_FALSE (RescaledTypeface::lineHeightsOf (garbage, sizeof (garbage)).has_value());
}
