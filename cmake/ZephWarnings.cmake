# zeph_warnings: the warnings every target of this project asks for, linked
# PRIVATE by each (the test framework built from its sources does not).
# They stop the build where CMAKE_COMPILE_WARNING_AS_ERROR is on: the
# presets and CI turn it on; a user's own build only shows them.
if(NOT TARGET zeph_warnings)
  add_library(zeph_warnings INTERFACE)
  target_compile_options(zeph_warnings INTERFACE -Wall -Wextra -Wpedantic)
  # Optimised across files, the compiler does most of its flow analysis,
  # and gives the warnings that come of it, when the program is linked:
  # they stop the build too.
  target_link_options(zeph_warnings INTERFACE
    -Wall -Wextra -Wpedantic $<$<BOOL:$<TARGET_PROPERTY:COMPILE_WARNING_AS_ERROR>>:-Werror>)
  # The sanitizers' instrumentation makes GCC's flow analysis see
  # uninitialised values where there are none (inside <regex>, for one).
  if(ZEPH_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(zeph_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# zeph_test_warnings: the same for the tests' own code, less one false
# alarm. GCC 12, optimising across files at -O3, sees writes out of bounds
# in std::string's inlined growth where there are none (the fixed texts
# the tests build their expected lines from); the check runs when the test
# programs are linked, so it is turned off there as well.
if(NOT TARGET zeph_test_warnings)
  add_library(zeph_test_warnings INTERFACE)
  target_link_libraries(zeph_test_warnings INTERFACE zeph_warnings)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(zeph_test_warnings INTERFACE -Wno-stringop-overflow)
    target_link_options(zeph_test_warnings INTERFACE -Wno-stringop-overflow)
  endif()
endif()
