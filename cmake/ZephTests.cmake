# zeph_discover_tests(TARGET [FILTER expr] [TIMEOUT seconds] [PREFIX text] LABELS label...)
#
# Each GoogleTest case of TARGET becomes a CTest test of its own, found when
# ctest runs (the program may need an emulator to list its cases), its name
# after PREFIX (which keeps apart the same cases run against the programs
# for different processors), and carries every label given, and the sanitizers' settings of the build
# (ZEPH_SANITIZER_ENVIRONMENT, empty but in a sanitizer build). The
# discovery can pass only one value per property through, so these are set
# by a file of their own once the list of tests is known.
include(GoogleTest)

function(zeph_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER;TIMEOUT;PREFIX" "LABELS")
  get_property(count DIRECTORY PROPERTY zeph_discovered_lists)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(DIRECTORY PROPERTY zeph_discovered_lists ${count})
  set(list_name zeph_${target}_tests_${count})

  set(options DISCOVERY_MODE PRE_TEST TEST_LIST ${list_name})
  if(arg_FILTER)
    list(APPEND options TEST_FILTER "${arg_FILTER}")
  endif()
  if(arg_TIMEOUT)
    list(APPEND options DISCOVERY_TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_PREFIX)
    list(APPEND options TEST_PREFIX "${arg_PREFIX}")
  endif()
  gtest_discover_tests(${target} ${options})

  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${list_name}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${list_name})\n"
    "  set_tests_properties(\${${list_name}} PROPERTIES LABELS \"${arg_LABELS}\"\n"
    "                       ENVIRONMENT \"${ZEPH_SANITIZER_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
