# cmake -DRULES=<file> -DROOT=<source dir> -P CheckIncludes.cmake
#
# Each line of RULES is a folder followed by the folders its target links
# (written by quorin_check_layers). Fails when a header or source of a
# folder includes a header of another listed folder that is not on its line.
# The entry point main.cpp is left to its program's link line.
cmake_minimum_required(VERSION 3.22)
file(STRINGS ${RULES} rules)
set(folders "")
foreach(rule IN LISTS rules)
  string(REPLACE " " ";" rule "${rule}")
  list(GET rule 0 folder)
  list(APPEND folders ${folder})
  set(allowed_${folder} ${rule})
endforeach()
# Longest folders first, so that "app/core/x.h" belongs to app/core, not app.
list(SORT folders COMPARE NATURAL ORDER DESCENDING)

set(errors "")
foreach(folder IN LISTS folders)
  file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      foreach(owner IN LISTS folders)
        if(header MATCHES "^${owner}/[^/]+$")
          if(NOT owner IN_LIST allowed_${folder})
            file(RELATIVE_PATH name ${ROOT} ${source})
            string(APPEND errors "  ${name} includes ${header}; ${folder} does not link ${owner}\n")
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes the build does not declare:\n${errors}")
endif()
list(LENGTH folders count)
message(STATUS "Includes of ${count} folders match their links")
