# SPDX-License-Identifier: MIT
# Shared part of the cross toolchain files: Debian's cross compilers
# (g++-TRIPLE) build for the target, and CTest runs the test programs under
# qemu-user.  The including file sets CMAKE_SYSTEM_PROCESSOR,
# PROBO_TARGET_TRIPLE and PROBO_QEMU.
set(CMAKE_SYSTEM_NAME Linux)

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
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROBO_QEMU} -L ${PROBO_TARGET_SYSROOT})
