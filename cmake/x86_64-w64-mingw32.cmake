# Cross-builds both deliverables for 64-bit Windows with Debian's MinGW-w64 compilers (the
# "posix" thread model, whose C++ library has std::thread and std::mutex). Pass as
# -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake; scripts/windows-libraries.sh builds the
# libraries Debian has no Windows build of into FENMARQ_WINDOWS_LIBRARIES.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix)

set(FENMARQ_WINDOWS_LIBRARIES "${CMAKE_BINARY_DIR}/windows-libraries"
    CACHE PATH "Where the target's own builds of libpng and libjpeg are installed")

# Libraries and headers of the target only; the build's tools (the framework's juceaide, CMake's
# own programs) stay the host's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${FENMARQ_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework's CMake package is the host's (it imports a prebuilt host juceaide); a Windows
# target does not look for packages under /usr/lib.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "The framework's CMake package")
