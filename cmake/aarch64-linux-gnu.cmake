# Cross-compiles for 64-bit ARM Linux with Debian's cross compilers, linking
# the arm64 libraries that Debian's multiarch installs beside this machine's
# (libc6-dev:arm64, libssl-dev:arm64 and the like, scripts/install-deps) and
# those that `scripts/native-deps aarch64` builds into ULVENARK_NATIVE_DEPS.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The C library is multiarch's arm64 glibc, the same Debian version as this
# machine's, whose source the archive offers; not the older copy that the
# cross compiler brings in /usr/aarch64-linux-gnu and would take first. So
# the compilers search their own headers (libstdc++'s, then gcc's), then
# multiarch's, and -B takes crt1.o and the rest, and libc.a, from multiarch's
# folder. Given with the compiler, they hold for every project built with
# this file, whatever flags it is configured with.
execute_process(COMMAND aarch64-linux-gnu-gcc -dumpversion
                OUTPUT_VARIABLE gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND aarch64-linux-gnu-gcc -print-file-name=include
                OUTPUT_VARIABLE gcc_headers OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(libstdcxx_headers /usr/aarch64-linux-gnu/include/c++/${gcc_version})
set(c_library -isystem ${gcc_headers} -isystem /usr/include/aarch64-linux-gnu -isystem /usr/include
              -B/usr/lib/aarch64-linux-gnu/)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc -nostdinc ${c_library})
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++ -nostdinc
    -isystem ${libstdcxx_headers} -isystem ${libstdcxx_headers}/aarch64-linux-gnu
    -isystem ${libstdcxx_headers}/backward ${c_library})

# Programs are this machine's; libraries, headers and packages the target's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Every program static, the tests too, so that they run under qemu's
# user-mode emulation with no arm64 libraries on this machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-pie")
