// Programs built on the engine alone (the threading tests, the fuzzers) link no window.
// The processor's createEditor is defined beside the editor, so that no engine file reaches into
// the window; these programs define it here instead, as having none. None of them asks for an
// editor: a processor whose editor is asked for here is a test built in the wrong place.

#include "engine/KlaxtorAudioProcessor.h"

juce::AudioProcessorEditor* KlaxtorAudioProcessor::createEditor()
{
    jassertfalse;
    return nullptr;
}
