#include "UiFonts.h"

#include <BinaryData.h>

namespace
{
// The faces compiled into the instrument, loaded once on first use and released when the
// framework shuts down (fonts cached by the framework hold their own references).
struct EmbeddedTypefaces : private juce::DeletedAtShutdown
{
    EmbeddedTypefaces() :
        sansRegular (load (FenmarqBinary::NimbusSansRegular_otf, FenmarqBinary::NimbusSansRegular_otfSize)),
        sansBold (load (FenmarqBinary::NimbusSansBold_otf, FenmarqBinary::NimbusSansBold_otfSize)),
        monoRegular (load (FenmarqBinary::NimbusMonoPSRegular_otf, FenmarqBinary::NimbusMonoPSRegular_otfSize)),
        monoBold (load (FenmarqBinary::NimbusMonoPSBold_otf, FenmarqBinary::NimbusMonoPSBold_otfSize)),
        uiFaceInstalled (juce::Font::findAllTypefaceNames().contains (getUiTypefaceName()))
    {
    }

    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    static juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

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
