# Included by the source checks that run as tests: the lines of the areas'
# headers and sources that match a pattern, each as "<file>: <line>".
# areas: a list of area folders below root; skip: lines that match it are
# left out (empty: none).
function(area_lines_matching out root areas pattern skip)
  set(found "")
  foreach(area ${areas})
    file(GLOB_RECURSE files ${root}/${area}/*.h ${root}/${area}/*.cpp)
    foreach(f ${files})
      file(STRINGS ${f} lines REGEX "${pattern}")
      foreach(line ${lines})
        if(skip AND line MATCHES "${skip}")
          continue()
        endif()
        file(RELATIVE_PATH rel ${root} ${f})
        string(STRIP "${line}" line)
        list(APPEND found "${rel}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
