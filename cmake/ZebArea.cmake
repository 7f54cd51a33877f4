# zeb_add_area(<name> [DEPS <targets...>])
# One static library per folder, from every .cpp/.h in that folder (and its
# sub-folders). Adding a source file needs no CMake edit.
function(zeb_add_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(zeb_${name} STATIC ${srcs})
  target_include_directories(zeb_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zeb_${name} PUBLIC ${A_DEPS})
  set_target_properties(zeb_${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  zeb_autogen_follows_sources(zeb_${name} ${srcs})
endfunction()

# zeb_autogen_follows_sources(<target> <sources...>)
# The globs above pick up a new file at the next build, but CMake 3.25's AUTOMOC
# with Ninja does not re-run for it (a new "x.moc" include or Q_OBJECT header
# then fails to compile or link until the build folder is wiped). When the
# source list changed since the last configure, drop the target's autogen stamp
# so moc runs again.
function(zeb_autogen_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${ARGN}")
    file(WRITE ${list_file} "${ARGN}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
