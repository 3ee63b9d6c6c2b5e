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

# The window's code; the engine is a library of its own (engine/CMakeLists.txt), compiled as
# this target compiles the framework.
file(GLOB_RECURSE FENMARQ_UI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp)
target_sources(FenmarqSiren PRIVATE ${FENMARQ_UI_SOURCES})
target_precompile_headers(FenmarqSiren PRIVATE ${FENMARQ_PRECOMPILED_HEADERS})
fenmarq_compile_in_batches(FenmarqSiren)
# Each preset file's reader keeps its attribute table under the same local names, and the siren
# panel's presets share a helper's name with the panel: they compile alone.
set_source_files_properties(${PROJECT_SOURCE_DIR}/ui/effects/DelayPresetFile.cpp
                            ${PROJECT_SOURCE_DIR}/ui/effects/ReverbPresetFile.cpp
                            ${PROJECT_SOURCE_DIR}/ui/editor/SirenPresetFile.cpp
                            ${PROJECT_SOURCE_DIR}/ui/editor/SirenPanelPresets.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Reaches the framework's X connection through the framework's X declarations, which its header
# gives only when asked before it is first included: compiled alone, without the precompiled
# framework headers.
set_source_files_properties(${PROJECT_SOURCE_DIR}/ui/editor/QueuedDisplayEvents.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
target_include_directories(FenmarqSiren PUBLIC ${PROJECT_SOURCE_DIR})
set(FENMARQ_FRAMEWORK_TARGET FenmarqSiren)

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

target_compile_definitions(FenmarqSiren PUBLIC ${FENMARQ_JUCE_SETTINGS})

target_link_libraries(FenmarqSiren
    PRIVATE
        FenmarqBinaryData
        juce::juce_audio_utils
        juce::juce_dsp
        FenmarqCodecs
    PUBLIC
        FenmarqEngine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
