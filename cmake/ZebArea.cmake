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
endfunction()
