# SPDX-License-Identifier: MIT
# Cross-build for 64-bit Arm Linux (little-endian, plain char unsigned) with
# Debian's g++-aarch64-linux-gnu; tests run under qemu-aarch64 (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PROBO_TARGET_TRIPLE aarch64-linux-gnu)
set(PROBO_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
