# Every loop over a query's rows reads them through nextRow(), which takes a failed fetch for
# an error, never for the end of the rows: no code but nextRow itself calls next() on a query.
# Run as: cmake -DSOURCE_DIR=<checkout> -P rows_through_nextRow.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/bench/*.h)
set(found "")
foreach(f IN LISTS sources)
  if(f MATCHES "/src/data/Database\\.cpp$")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "\\.next\\(\\)")
  foreach(l IN LISTS lines)
    # Text blocks and iterators have a next() of their own; they are named so.
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])(block|it)\\.next\\(\\)" "" rest "${l}")
    if(rest MATCHES "\\.next\\(\\)")
      string(APPEND found "${f}: ${l}\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Read these rows through nextRow():\n${found}")
endif()
