# The framework's modules that the engine uses, compiled once into a library of their own, for
# builds of the engine alone. Whoever links it sees the modules' headers and settings; the
# modules' sources are compiled here only (linked privately, so they do not travel on).

add_library(FenmarqFramework STATIC)
target_link_libraries(FenmarqFramework
    PRIVATE
        juce::juce_audio_processors
        juce::juce_dsp
    PUBLIC
        FenmarqCodecs
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
# Test programs and the fuzzer are applications of their own.
target_compile_definitions(FenmarqFramework PUBLIC ${FENMARQ_JUCE_SETTINGS} JUCE_STANDALONE_APPLICATION=1)
target_compile_definitions(FenmarqFramework INTERFACE $<TARGET_PROPERTY:FenmarqFramework,COMPILE_DEFINITIONS>)
target_include_directories(FenmarqFramework INTERFACE $<TARGET_PROPERTY:FenmarqFramework,INCLUDE_DIRECTORIES>)
set_target_properties(FenmarqFramework PROPERTIES POSITION_INDEPENDENT_CODE ON)
set(FENMARQ_FRAMEWORK_TARGET FenmarqFramework)
# The window's modules come along only because the plug-in's base class declares an editor:
# nothing these builds run calls them, so they are compiled plainly, unoptimised and
# unchecked, in a fraction of the time. (Options on a source come last; the last ones win.)
foreach(module IN ITEMS juce_graphics juce_gui_basics juce_gui_extra)
    set_source_files_properties(${JUCE_MODULES_DIR}/${module}/${module}.cpp
                                PROPERTIES COMPILE_OPTIONS "-O0;-g0;-fno-sanitize=all")
endforeach()
