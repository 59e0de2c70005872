# SPDX-License-Identifier: MIT
# Cross-build for 64-bit IBM Z Linux (big-endian, plain char unsigned) with
# Debian's g++-s390x-linux-gnu; tests run under qemu-s390x (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(PROBO_TARGET_TRIPLE s390x-linux-gnu)
set(PROBO_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
