# The helpers that every project of end-to-end tests links: the native one,
# the Windows program's under Wine and the other processors' under qemu-user.
# One list, so that a helper added here reaches all three.
set(ZEPH_E2E_SUPPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/run_converter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expected_diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/named_pipe_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault_seam.cpp)
