# The sanitizers named by ZEPH_SANITIZE ("address,undefined", "thread",
# "undefined"), for everything built in this build directory. The switches
# are given here and nowhere else; so are the settings their runtimes read
# when a test runs (ZEPH_SANITIZER_ENVIRONMENT, which zeph_discover_tests
# sets on every test). Each process's report goes to a file of its own in
# ZEPH_SANITIZER_REPORTS: the tests compare standard error byte for byte,
# and a report from a converter that a test kills or drops to another user
# would otherwise be lost. Any file left there after a run is a failure,
# whether or not the test that met it noticed (.ci/sanitizers.sh).
set(ZEPH_SANITIZER_ENVIRONMENT "" CACHE INTERNAL "What the sanitizers' runtimes read in a test run")
set(ZEPH_SANITIZER_REPORTS "" CACHE INTERNAL "Where the sanitizers' reports of a test run go")
if(NOT ZEPH_SANITIZE)
  return()
endif()
# The build stops at the first report of any kind.
add_compile_options(-fsanitize=${ZEPH_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_link_options(-fsanitize=${ZEPH_SANITIZE})

set(reports ${CMAKE_BINARY_DIR}/sanitizer-reports)
# World-writable: some tests run the converter as an unprivileged user.
file(MAKE_DIRECTORY ${reports})
file(CHMOD ${reports} DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
string(REPLACE "," ";" sanitizers "${ZEPH_SANITIZE}")
set(environment)
if(address IN_LIST sanitizers)
  list(APPEND environment
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:log_path=${reports}/asan")
endif()
if(undefined IN_LIST sanitizers)
  list(APPEND environment "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=${reports}/ubsan")
endif()
if(thread IN_LIST sanitizers)
  list(APPEND environment "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=${reports}/tsan")
endif()
set(ZEPH_SANITIZER_ENVIRONMENT "${environment}" CACHE INTERNAL "What the sanitizers' runtimes read in a test run")
set(ZEPH_SANITIZER_REPORTS "${reports}" CACHE INTERNAL "Where the sanitizers' reports of a test run go")
