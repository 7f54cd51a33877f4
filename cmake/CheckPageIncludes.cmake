# Fails when a file of an area below the main window includes a header of
# mainwindow/, when a file of a page area includes a header of another page
# area (a page reaches another page through a role of the page host:
# ui/page_host.h, ui/role_*.h), or when a file of an area's own library (a
# sub-folder with a CMakeLists.txt, built without the area's widgets) includes
# a header of the area outside that sub-folder. Run as a test:
# cmake -DROOT=<source> -DAREAS=<a,b,...> -DPAGES=<a,b,...> [-DKNOWN=<a,...>]
# -P CheckPageIncludes.cmake. PAGES lists the page areas; KNOWN lists areas
# whose includes are being rewritten and are let through for now (named in
# the output).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" AREAS "${AREAS}")
string(REPLACE "," ";" PAGES "${PAGES}")
string(REPLACE "," ";" KNOWN "${KNOWN}")
# The one file of a page area that may include other page areas' headers: the
# MISC page makes its tab pages (machine information, multiviewer, AUX clone,
# media server) as members.
set(page_host_files system/misc_dlg.h)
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

set(crossing "")
foreach(area ${PAGES})
  if(NOT area IN_LIST checked)
    continue()
  endif()
  set(others ${PAGES})
  list(REMOVE_ITEM others ${area})
  list(JOIN others "|" others)
  area_lines_matching(found "${ROOT}" "${area}" "^[ \t]*#[ \t]*include[ \t]*[\"<](${others})/" "")
  foreach(line ${found})
    string(REGEX REPLACE ": .*" "" file "${line}")
    if(NOT file IN_LIST page_host_files)
      list(APPEND crossing "${line}")
    endif()
  endforeach()
endforeach()
if(crossing)
  list(JOIN crossing "\n  " text)
  message(FATAL_ERROR "page areas include other page areas' headers (ask the page host for a role: "
                      "ui/page_host.h, ui/role_*.h):\n  ${text}")
endif()
list(JOIN page_host_files ", " text)
message(STATUS "no page area includes another page area's header (but ${text}, which makes its tab pages)")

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
