# Fails when a file of platform/ includes a header of the system above it
# (app/, filters/, custom/, retouch/, sources/, tools/), by folder name or by
# a path that climbs out of platform/. The build runs it before it compiles
# anything of the engine:
#   cmake -DPLATFORM_DIR=<the platform folder> -P refuse_upward_includes.cmake
file(GLOB_RECURSE files ${PLATFORM_DIR}/*.h ${PLATFORM_DIR}/*.c ${PLATFORM_DIR}/*.cpp)
foreach(file IN LISTS files)
  file(STRINGS ${file} upward_includes
    REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*(app|filters|custom|retouch|sources|tools)/")
  if(upward_includes)
    message(FATAL_ERROR "${file} is in platform/ but includes a header of the system above it: ${upward_includes}")
  endif()
endforeach()
