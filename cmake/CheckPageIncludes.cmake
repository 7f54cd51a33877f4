# Fails when a file of an area below the main window includes a header of
# mainwindow/. Run as a test: cmake -DROOT=<source> -DAREAS=<a,b,...>
# [-DKNOWN=<a,...>] -P CheckPageIncludes.cmake. KNOWN lists areas whose
# includes are being rewritten and are let through for now (named in the output).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" AREAS "${AREAS}")
string(REPLACE "," ";" KNOWN "${KNOWN}")
include(${CMAKE_CURRENT_LIST_DIR}/AreaLines.cmake)
set(checked "")
foreach(area ${AREAS})
  if(area IN_LIST KNOWN)
    message(STATUS "${area}/: not checked yet (known exception)")
  else()
    list(APPEND checked ${area})
  endif()
endforeach()
area_lines_matching(found "${ROOT}" "${checked}" "^[ \t]*#[ \t]*include[ \t]*[\"<]mainwindow/" "")
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "page areas include main-window headers (use ui/shell_messages.h):\n  ${text}")
endif()
message(STATUS "no page area includes a main-window header")
