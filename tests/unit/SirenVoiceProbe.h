#pragma once

#include "engine/dsp/SirenVoice.h"

/** The voice's render state, for tests that spoil it as a blow-up would or that read where the
    sweep stands after a restart. Production code reaches the voice through its methods only. */
struct SirenVoiceProbe
{
    static std::atomic<double>& oscPhase (SirenVoice& v) { return v.oscPhase; }
    static std::atomic<double>& lfoPhase (SirenVoice& v) { return v.lfoPhase; }
    static std::atomic<double>& subPhase (SirenVoice& v) { return v.subPhase; }
    static std::atomic<float>& svfState (SirenVoice& v, int i) { return v.svfState[i]; }
    static std::atomic<float>& ampMod (SirenVoice& v) { return v.ampMod; }
    static std::atomic<float>& glideFrequency (SirenVoice& v) { return v.glideFrequency; }
    static std::atomic<int>& stepIndex (SirenVoice& v) { return v.stepIndex; }
    static std::atomic<int>& stepSampleCount (SirenVoice& v) { return v.stepSampleCount; }
    static std::atomic<double>& riseProgress (SirenVoice& v) { return v.riseProgress; }
    static std::atomic<bool>& riseDone (SirenVoice& v) { return v.riseDone; }
};

namespace testing_support
{
// The engines by the numbers the voice's `engine` setting takes.
constexpr int fq1 = (int) SirenVoice::EngineKind::fq1;
constexpr int fq2 = (int) SirenVoice::EngineKind::fq2;
} // namespace testing_support
