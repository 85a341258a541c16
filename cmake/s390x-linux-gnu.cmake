# Cross-compiles the program and its unit tests for 64-bit IBM Z (s390x, a
# big-endian processor) with Debian's g++-s390x-linux-gnu, run under
# qemu-s390x (package qemu-user). Use it as
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ZEPH_CROSS_TRIPLET s390x-linux-gnu)
set(ZEPH_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
