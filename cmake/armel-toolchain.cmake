# Cross-builds for Debian's armel architecture (32-bit ARM, EABI, soft float, ARMv5TE and up)
# with Debian's arm-linux-gnueabi cross compiler, against an armel root filesystem that holds
# the target's libraries (Qt 6, GoogleTest, FreeType, fontconfig). Qt's build tools (moc and
# the others) come from the host's own Qt 6.
#
#   cmake -S . -B build-armel -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake \
#         -DARMEL_SYSROOT=/path/to/armel-root
#
# tools/cross-test-armel makes the root filesystem and runs the tests under qemu-arm.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

# GCC notes on ARM where the passing of some aggregates changed in GCC 7.1; nothing here links
# with code built before that.
set(CMAKE_C_FLAGS_INIT -Wno-psabi)
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)

# The toolchain file is read again for every try_compile: keep the root in the cache and the
# environment so that each reading sees the same one.
if(NOT ARMEL_SYSROOT AND DEFINED ENV{ARMEL_SYSROOT})
  set(ARMEL_SYSROOT "$ENV{ARMEL_SYSROOT}")
endif()
if(NOT ARMEL_SYSROOT)
  set(ARMEL_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-armel-sysroot")
endif()
get_filename_component(ARMEL_SYSROOT "${ARMEL_SYSROOT}" ABSOLUTE)
set(ARMEL_SYSROOT "${ARMEL_SYSROOT}" CACHE PATH "Root filesystem of the armel target")
set(ENV{ARMEL_SYSROOT} "${ARMEL_SYSROOT}")

set(CMAKE_SYSROOT "${ARMEL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (fontconfig, and Qt's own dependencies) reads the target's .pc files only.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ARMEL_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${ARMEL_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ARMEL_SYSROOT}")

# Qt's tools run on the build machine.
if(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(host_multiarch x86_64-linux-gnu)
elseif(CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(host_multiarch aarch64-linux-gnu)
else()
  set(host_multiarch ${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu)
endif()
set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt 6")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_multiarch}/cmake CACHE PATH "Host Qt 6 CMake files")

# CTest runs the target's programs (the tests, and GoogleTest's discovery) under qemu-user, on
# an ARM926EJ-S: an ARMv5TE processor, armel's baseline, so that no newer instruction passes.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926 -L "${ARMEL_SYSROOT}")
