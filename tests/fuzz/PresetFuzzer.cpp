// Every input is a preset file a user might pick with a panel's LOAD or from its preset menu.
// The build makes one fuzzer of this file for each kind, FENMARQ_FUZZED_PRESET naming it
// (see PresetFuzzing.h).

#include "PresetFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzPresetFile (testing_support::PresetKind::FENMARQ_FUZZED_PRESET, data, size);
}
