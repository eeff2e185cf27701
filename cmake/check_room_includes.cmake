# check_room_includes.cmake - fails when a source includes a header of one of the
# layer's rooms (LAYER/*/, anything but LAYER/include/). Run as
#   cmake -DCXX=... -DCC=... -DINCLUDES=a|b -DDEFINES=X=1|Y -DSOURCES=s.cpp|t.c
#         -DLAYER=.../raylib [-DSTAMP=file] -P check_room_includes.cmake
# Each source's headers are listed by its compiler (-MM), as a build would find them.
# With STAMP, it writes STAMP and STAMP.d (the headers read, so that the build runs the
# check again when one changes).
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" defines "${DEFINES}")
string(REPLACE "|" ";" sources "${SOURCES}")
set(flags)
foreach(dir IN LISTS includes)
  list(APPEND flags "-I${dir}")
endforeach()
foreach(definition IN LISTS defines)
  list(APPEND flags "-D${definition}")
endforeach()

get_filename_component(layer "${LAYER}" REALPATH)
set(all_headers)
set(found)
foreach(source IN LISTS sources)
  if(source MATCHES "\\.c$")
    set(compiler ${CC})
    set(standard -std=c11)
  else()
    set(compiler ${CXX})
    set(standard -std=c++20)
  endif()
  execute_process(COMMAND ${compiler} ${standard} -MM -MG ${flags} ${source}
    OUTPUT_VARIABLE rule ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "room includes: cannot list the headers of ${source}:\n${errors}")
  endif()
  # "object.o: source header header \
  #   header ..." -> the headers
  string(REGEX REPLACE "^[^:]*:" "" rule "${rule}")
  string(REPLACE "\\\n" " " rule "${rule}")
  separate_arguments(headers UNIX_COMMAND "${rule}")
  foreach(header IN LISTS headers)
    if(header STREQUAL source)
      continue()
    endif()
    get_filename_component(path "${header}" REALPATH)
    list(APPEND all_headers "${path}")
    string(FIND "${path}" "${layer}/" at)
    string(FIND "${path}" "${layer}/include/" public)
    if(at EQUAL 0 AND NOT public EQUAL 0)
      list(APPEND found "${source} includes the layer's internal header ${path}")
    endif()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "room includes: only the layer may include its rooms' headers; use "
    "raylib.h, raylib_tools.h or a unit's header (units/):\n  ${lines}")
endif()
if(STAMP)
  list(REMOVE_DUPLICATES all_headers)
  list(JOIN all_headers " \\\n  " deps)
  file(WRITE "${STAMP}.d" "${STAMP}: ${deps}\n")
  file(WRITE "${STAMP}" "")
endif()
