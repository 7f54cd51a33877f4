# Fails when a file of the program's areas gives a font a pixel size that does
# not come from a cell height: the layouts give cell heights (ascent + descent),
# and only PixelSizeForCellHeight turns one into Qt's pixel size. A bare
# setPixelSize(17) draws a font 13 % larger than the layout's cell of 17.
# Run as a test: cmake -DROOT=<source> -DAREAS=<a,b,...> -P CheckFontSizes.cmake.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" AREAS "${AREAS}")
include(${CMAKE_CURRENT_LIST_DIR}/AreaLines.cmake)
area_lines_matching(found "${ROOT}" "${AREAS}" "setPixelSize[ \t]*\\(" "PixelSizeForCellHeight")
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "fonts sized without PixelSizeForCellHeight:\n  ${text}")
endif()
message(STATUS "every font size comes from a cell height")
