# What a build for 64-bit Windows does differently (cross-built with cmake/x86_64-w64-mingw32.cmake).

# Everything is linked static, the compiler's own libraries too: the standalone application and
# the plug-in need nothing beside them but the DLLs Windows itself brings.
add_link_options(-static)

# The framework's FLAC and Ogg Vorbis readers are left out: the instrument reads neither, and
# Debian has no Windows build of those libraries.
set(FENMARQ_PLATFORM_JUCE_SETTINGS JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# libpng and libjpeg as scripts/windows-libraries.sh builds them, and Debian's Windows zlib,
# which both image libraries use and which therefore comes last.
find_path(FENMARQ_WINDOWS_IMAGE_HEADERS NAMES png.h jpeglib.h jpegint.h REQUIRED)
find_library(FENMARQ_WINDOWS_PNG NAMES libpng.a REQUIRED)
find_library(FENMARQ_WINDOWS_JPEG NAMES libjpeg.a REQUIRED)
find_library(FENMARQ_WINDOWS_ZLIB NAMES libz.a REQUIRED)
target_include_directories(FenmarqCodecs INTERFACE ${FENMARQ_WINDOWS_IMAGE_HEADERS})
target_link_libraries(FenmarqCodecs INTERFACE ${FENMARQ_WINDOWS_PNG} ${FENMARQ_WINDOWS_JPEG} ${FENMARQ_WINDOWS_ZLIB})

# The build's Windows programs (the tests, the build-time listings) run under Wine, in a Wine
# folder of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
