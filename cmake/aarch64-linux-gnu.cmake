# Cross-compiles for 64-bit ARM Linux with Debian's cross compilers, linking
# the arm64 libraries that Debian's multiarch installs beside this machine's
# (libssl-dev:arm64 and the like, scripts/install-deps) and those that
# `scripts/native-deps aarch64` builds into ULVENARK_NATIVE_DEPS.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Programs are this machine's; libraries, headers and packages the target's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Every program static, the tests too, so that they run under qemu's
# user-mode emulation with no arm64 libraries on this machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-pie")
