# Fails when a file of an area below the main window includes a header of
# mainwindow/, or when a file of an area's own library (a sub-folder with a
# CMakeLists.txt, built without the area's widgets) includes a header of the
# area outside that sub-folder. Run as a test: cmake -DROOT=<source> -DAREAS=<a,b,...>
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

foreach(area ${checked})
  file(GLOB sub_lists ${ROOT}/${area}/*/CMakeLists.txt)
  foreach(l ${sub_lists})
    get_filename_component(sub ${l} DIRECTORY)
    get_filename_component(sub ${sub} NAME)
    area_lines_matching(found "${ROOT}" "${area}/${sub}" "^[ \t]*#[ \t]*include[ \t]*[\"<]${area}/"
                        "[\"<]${area}/${sub}/")
    if(found)
      list(JOIN found "\n  " text)
      message(FATAL_ERROR "${area}/${sub}/ is built without ${area}/ and includes its headers:\n  ${text}")
    endif()
    message(STATUS "${area}/${sub}/ includes no header of ${area}/ outside it")
  endforeach()
endforeach()
