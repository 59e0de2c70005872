# SPDX-License-Identifier: MIT
# Cross-build for 64-bit RISC-V Linux (little-endian, plain char unsigned)
# with Debian's g++-riscv64-linux-gnu; tests run under qemu-riscv64
# (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(PROBO_TARGET_TRIPLE riscv64-linux-gnu)
set(PROBO_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
