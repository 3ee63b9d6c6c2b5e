# The one plug-in target behind both deliverables: the standalone application and the VST3 bundle.

juce_add_plugin(FenmarqSiren
    PRODUCT_NAME "Fenmarq Siren"
    COMPANY_NAME "Quellant"
    BUNDLE_ID "com.quellant.fenmarqsiren"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Qvnt
    PLUGIN_CODE Fqsn
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE FENMARQ_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/engine/*.cpp
    ${PROJECT_SOURCE_DIR}/ui/*.cpp)
target_sources(FenmarqSiren PRIVATE ${FENMARQ_SOURCES})
target_include_directories(FenmarqSiren PUBLIC ${PROJECT_SOURCE_DIR})

# Typefaces resolved in place of the absent system face, and the logo images.
set(FENMARQ_FONT_DIR /usr/share/fonts/opentype/urw-base35)
file(GLOB FENMARQ_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
juce_add_binary_data(FenmarqBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE FenmarqBinary
    SOURCES
        ${FENMARQ_FONT_DIR}/NimbusSans-Regular.otf
        ${FENMARQ_FONT_DIR}/NimbusSans-Bold.otf
        ${FENMARQ_FONT_DIR}/NimbusMonoPS-Regular.otf
        ${FENMARQ_FONT_DIR}/NimbusMonoPS-Bold.otf
        ${FENMARQ_IMAGES})
set_target_properties(FenmarqBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Settings every translation unit must agree on, tests included: PUBLIC.
target_compile_definitions(FenmarqSiren PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(FenmarqSiren
    PRIVATE
        FenmarqBinaryData
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::FENMARQ_CODECS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
