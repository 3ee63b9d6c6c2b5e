#include "UiFonts.h"

#include "RescaledTypeface.h"

#include <BinaryData.h>

namespace
{
// The faces compiled into the instrument, loaded once on first use and released when the
// framework shuts down (fonts cached by the framework hold their own references).
struct EmbeddedTypefaces : private juce::DeletedAtShutdown
{
    EmbeddedTypefaces() :
        sansRegular (load (FenmarqBinary::NimbusSansRegular_otf, FenmarqBinary::NimbusSansRegular_otfSize,
                           "Nimbus Sans", "Regular")),
        sansBold (
            load (FenmarqBinary::NimbusSansBold_otf, FenmarqBinary::NimbusSansBold_otfSize, "Nimbus Sans", "Bold")),
        monoRegular (load (FenmarqBinary::NimbusMonoPSRegular_otf, FenmarqBinary::NimbusMonoPSRegular_otfSize,
                           "Nimbus Mono PS", "Regular")),
        monoBold (load (FenmarqBinary::NimbusMonoPSBold_otf, FenmarqBinary::NimbusMonoPSBold_otfSize, "Nimbus Mono PS",
                        "Bold")),
        uiFaceInstalled (juce::Font::findAllTypefaceNames().contains (getUiTypefaceName()))
    {
    }

    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr load (const char* data, int size, const char* family, const char* style)
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
#if JUCE_WINDOWS
        // The framework's Windows code registers a face read from memory with GDI for as long as
        // the face lives, then asks GDI for it by the face's full name and no style ("Nimbus Sans
        // Bold", regular weight), a name GDI may not know (under Wine it draws another face).
        // Asked by family and style, GDI finds the registered face.
        registered.add (face);
        if (auto byFamily = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 12.0f)))
            face = byFamily;

        // GDI sizes the face by other tables of the file than FreeType does; sized as FreeType
        // sizes it, text keeps one size and one place on every platform.
        if (const auto heights = RescaledTypeface::lineHeightsOf (data, (size_t) size))
            return new RescaledTypeface (face, *heights);
#else
        juce::ignoreUnused (family, style);
#endif
        return face;
    }

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

    juce::Array<juce::Typeface::Ptr> registered;
    const juce::Typeface::Ptr sansRegular, sansBold, monoRegular, monoBold;
    const bool uiFaceInstalled;
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

const juce::String& getUiTypefaceName()
{
    static const juce::String name ("Helvetica Neue");
    return name;
}

juce::Font makeUiFont()
{
    return juce::Font (getUiTypefaceName(), 10.0f, juce::Font::bold);
}

bool isUiTypefaceInstalled()
{
    return EmbeddedTypefaces::getInstance()->uiFaceInstalled;
}

juce::Typeface::Ptr resolveEmbeddedTypeface (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name == juce::Font::getDefaultMonospacedFontName())
    {
        auto* faces = EmbeddedTypefaces::getInstance();
        return font.isBold() ? faces->monoBold : faces->monoRegular;
    }

    if (name == getUiTypefaceName())
    {
        auto* faces = EmbeddedTypefaces::getInstance();

        if (!faces->uiFaceInstalled)
            return font.isBold() ? faces->sansBold : faces->sansRegular;
    }

    return nullptr;
}
