#include "engine/KlaxtorAudioProcessor.h"
#include "engine/HostParameters.h"

KlaxtorAudioProcessor::KlaxtorAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Klaxtor", createParameterLayout())
{
    startTimer (50);
}

KlaxtorAudioProcessor::~KlaxtorAudioProcessor()
{
    stopTimer();
}

void KlaxtorAudioProcessor::prepareToPlay (double, int) {}
void KlaxtorAudioProcessor::releaseResources() {}

void KlaxtorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

juce::AudioProcessorEditor* KlaxtorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KlaxtorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void KlaxtorAudioProcessor::parameterChanged (const juce::String&, float) {}
void KlaxtorAudioProcessor::timerCallback() {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KlaxtorAudioProcessor();
}
