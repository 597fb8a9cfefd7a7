# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers. The
# "-posix" thread model is the one whose libstdc++ has std::thread.
#
# ULVENARK_WINDOWS_DEPS names the folder that scripts/windows-deps installs
# the Windows builds of libcurl, utf8proc and GoogleTest into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ULVENARK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ULVENARK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ULVENARK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ULVENARK_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ULVENARK_MINGW})
if(ULVENARK_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ULVENARK_WINDOWS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${ULVENARK_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C and C++ runtimes and winpthreads are
# linked in, so only Windows' own libraries are needed at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
