#pragma once

#include <juce_core/juce_core.h>

namespace host_support
{
/** The built VST3 bundle, as a host is given it. The build names the shared library inside the
    bundle; on Windows (under Wine, where the build's absolute paths are not the program's) it
    names the file the framework's Windows hosting takes, from the program's own folder. */
inline juce::File pluginBundle()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile (FENMARQ_VST3_BINARY);
#else
    return juce::File (FENMARQ_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
#endif
}
} // namespace host_support
