# The program's areas. Each folder <name>/ is one static library zeb_<name>
# built from every .cpp/.h below it; its tests are every .cpp below
# tests/<name>/, built into test_<name>. Adding an area is one zeb_area line in
# the top CMakeLists.txt: the program, the tests and the GUI test setup follow.
#
# zeb_area(<name> [GUI] [PAGE] [DEPS <targets...>])
#   GUI   the area needs the widget layers (skipped when ZEB_GUI is off; its
#         tests run with a display)
#   PAGE  the area holds pages: the main window links it
#
# A sub-folder of an area with a CMakeLists.txt of its own is a library of its
# own (zeb_<name>_<sub>, listed as area <name>_<sub>), built even where the
# widget layers are not (the sanitizer and fuzz build); the area links it and
# leaves its sources out.
function(zeb_area name)
  cmake_parse_arguments(A "GUI;PAGE" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${name})
  file(GLOB sub_lists ${dir}/*/CMakeLists.txt)
  set(sub_libs "")
  set(sub_dirs "")
  foreach(l ${sub_lists})
    get_filename_component(sd ${l} DIRECTORY)
    get_filename_component(sn ${sd} NAME)
    add_subdirectory(${sd} ${CMAKE_BINARY_DIR}/${name}_${sn})
    list(APPEND sub_libs zeb_${name}_${sn})
    list(APPEND sub_dirs ${sd})
    set_property(GLOBAL APPEND PROPERTY ZEB_AREAS ${name}_${sn})
  endforeach()
  if(A_GUI)
    set_property(GLOBAL APPEND PROPERTY ZEB_GUI_AREAS ${name})
    if(NOT ZEB_GUI)
      return()
    endif()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  foreach(sd ${sub_dirs})
    list(FILTER srcs EXCLUDE REGEX "^${sd}/")
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "area ${name}: no sources in ${dir}")
  endif()
  add_library(zeb_${name} STATIC ${srcs})
  target_include_directories(zeb_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zeb_${name} PUBLIC ${sub_libs} ${A_DEPS})
  set_target_properties(zeb_${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  zeb_autogen_follows_sources(zeb_${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY ZEB_AREAS ${name})
  if(A_PAGE)
    set_property(GLOBAL APPEND PROPERTY ZEB_PAGE_AREAS zeb_${name})
  endif()
endfunction()

# The libraries of every page area declared so far (the main window links them).
function(zeb_page_libraries out)
  get_property(libs GLOBAL PROPERTY ZEB_PAGE_AREAS)
  set(${out} ${libs} PARENT_SCOPE)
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
