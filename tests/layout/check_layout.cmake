# Checks that the folders of the source tree point down:
#   cmake -DSOURCE_DIR=src (-DREADME=README.md | -DORDER="data;shell;...") -P check_layout.cmake
# The order is the README's line under "How the code is laid out" ("data < shell < ..."), from
# the bottom up. Fails, naming each fault, on
#   - an #include of a folder that stands higher in the order,
#   - two folders that include each other,
#   - a core file (outside ui/) that includes a ui/ header (app is the program's widgets and
#     counts as ui),
#   - a database transaction begun, committed or rolled back by hand outside data/ (the
#     Transaction guard does that).
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ORDER)
  file(STRINGS "${README}" order_lines REGEX "^    data <")
  list(LENGTH order_lines found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "${README}: no single order line \"    data < ...\"")
  endif()
  string(REGEX REPLACE "[ \t]*<[ \t]*" ";" ORDER "${order_lines}")
  string(STRIP "${ORDER}" ORDER)
endif()
set(ui_folders app)

set(faults)
set(edges)
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
if(NOT files)
  message(FATAL_ERROR "no sources in ${SOURCE_DIR}")
endif()
list(SORT files)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  list(FIND ORDER "${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND faults "${file}: the folder ${folder} has no place in the order")
    continue()
  endif()
  set(is_ui FALSE)
  if(file MATCHES "/ui/" OR folder IN_LIST ui_folders)
    set(is_ui TRUE)
  endif()

  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${target}")
      continue()
    endif()
    list(FIND ORDER "${target}" target_rank)
    if(target_rank EQUAL -1)
      list(APPEND faults "${file}: includes ${header}, whose folder has no place in the order")
    elseif(target_rank GREATER rank)
      list(APPEND faults "${file}: includes ${header}, but ${target} stands above ${folder}")
    endif()
    if(NOT target STREQUAL folder)
      list(APPEND edges "${folder}>${target}")
    endif()
    if(NOT is_ui AND header MATCHES "/ui/")
      list(APPEND faults "${file}: a core file includes the ui header ${header}")
    endif()
  endforeach()

  if(NOT folder STREQUAL "data")
    file(STRINGS "${SOURCE_DIR}/${file}" raw REGEX
      "(^|[^A-Za-z0-9_])[A-Za-z0-9_]*db(\\(\\))?[ \t]*(\\.|->)[ \t]*(begin|commit|rollback)[ \t]*\\(")
    foreach(line IN LISTS raw)
      # A semicolon would split the list of faults.
      string(REPLACE ";" "" line "${line}")
      string(STRIP "${line}" line)
      list(APPEND faults "${file}: a transaction by hand (use Transaction): ${line}")
    endforeach()
  endif()
endforeach()

list(REMOVE_DUPLICATES edges)
foreach(edge IN LISTS edges)
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  if(from STRLESS to AND "${to}>${from}" IN_LIST edges)
    list(APPEND faults "${from} and ${to} include each other")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message("${text}")
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} layout fault(s); the order is: ${ORDER}")
endif()
message(STATUS "folders point down: ${ORDER}")
