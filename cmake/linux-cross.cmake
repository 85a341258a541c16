# What the Linux cross builds share; included by the toolchain file of each
# processor after it has set ZEPH_CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR.
# Debian's cross compilers (g++-TRIPLET) keep the target's C library in
# /usr/TRIPLET, which is also where qemu-user finds the dynamic loader and
# libraries of a program it runs.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZEPH_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZEPH_CROSS_TRIPLET}-g++)
# The target's own strip: `cmake --install --strip` and every package strip
# the program with it, which keeps its dynamic symbol table.
set(CMAKE_STRIP ${ZEPH_CROSS_TRIPLET}-strip CACHE FILEPATH "Strips a program built here")

set(ZEPH_CROSS_SYSROOT /usr/${ZEPH_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${ZEPH_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run on this machine under qemu-user: ctest starts the
# unit tests through it, and the end-to-end tests of tests/cross, which read
# both from this build's cache, start the program through it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEPH_CROSS_QEMU} -L ${ZEPH_CROSS_SYSROOT}
  CACHE STRING "How a program built here runs on this machine")
set(ZEPH_CROSS_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR} CACHE INTERNAL "The processor this build is for")
