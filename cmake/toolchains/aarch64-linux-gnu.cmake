# Cross-build for 64-bit Arm Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); binaries run under qemu-user (qemu-user), which
# CTest uses to run the test programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PROBO_TARGET_TRIPLE aarch64-linux-gnu)
set(PROBO_TARGET_SYSROOT /usr/${PROBO_TARGET_TRIPLE})

set(CMAKE_C_COMPILER ${PROBO_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PROBO_TARGET_TRIPLE}-g++)
set(CMAKE_NM ${PROBO_TARGET_TRIPLE}-nm)
set(CMAKE_READELF ${PROBO_TARGET_TRIPLE}-readelf)

# Target libraries and headers come from the cross sysroot only; programs
# (localedef, mandoc, sh) from the build machine.
set(CMAKE_FIND_ROOT_PATH ${PROBO_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L makes the target's dynamic loader and libc the ones qemu loads.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${PROBO_TARGET_SYSROOT})
