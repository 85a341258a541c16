# Cross-compiles the program and its unit tests for 64-bit ARM (aarch64) with
# Debian's g++-aarch64-linux-gnu, run under qemu-aarch64 (package qemu-user).
# Use it as
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZEPH_CROSS_TRIPLET aarch64-linux-gnu)
set(ZEPH_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
