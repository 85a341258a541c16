# Read by ctest started at the top of the clone, where no test lives: it says
# where they are instead of finding none and passing.
message(FATAL_ERROR "The tests are not here but in a build directory. "
  "After the README's set-up commands, run\n"
  "  ctest --test-dir build\n"
  "or, from here, ctest --preset default (ctest --preset unit or e2e for one "
  "label; cmake --list-presets names the other builds).")
