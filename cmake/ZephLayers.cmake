# zeph_folder_library(FOLDER SOURCE...)
#
# The static library zeph_FOLDER of the sources in src/FOLDER, for the
# program and for any other program (a test build) that reuses its objects.
# Code includes by folder ("formats/records.h"), so the library gets an
# include root of its own in the build directory that holds its one folder,
# and shows only that root to what links it. A folder that does not link
# zeph_convert has no "convert/" to find: an include that points up or
# sideways fails to build. A new source file joins its folder's library.
function(zeph_folder_library folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  add_library(zeph_${folder} STATIC ${ARGN})
  target_include_directories(zeph_${folder} PUBLIC ${root})
  target_link_libraries(zeph_${folder} PRIVATE zeph_warnings)
  # How the program's own code is compiled (CMakeLists.txt).
  target_compile_options(zeph_${folder} PRIVATE ${ZEPH_PROGRAM_CODE_OPTIONS})
endfunction()
