# The layout check on a small tree with one fault of each kind (faults/): it must fail and name
# exactly these, and nothing among the includes that are allowed.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/faults
          "-DORDER=data;shell;records;ledger" -P ${CMAKE_CURRENT_LIST_DIR}/check_layout.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(expected
  "ledger/Posting.cpp: a core file includes the ui header shell/ui/TMain.h"
  "ledger/Posting.cpp: a transaction by hand (use Transaction): db.begin()"
  "ledger/Posting.cpp: a transaction by hand (use Transaction): m_state.db.commit()"
  "records/Units.cpp: a core file includes the ui header records/ui/Screen.h"
  "records/Units.cpp: includes unknown/Thing.h, whose folder has no place in the order"
  "shell/Startup.cpp: includes ledger/Posting.h, but ledger stands above shell"
  "unknown/Thing.h: the folder unknown has no place in the order"
  "ledger and shell include each other"
  "8 layout fault")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${out}")
endif()
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not reported: ${line}\n--- output:\n${out}")
  endif()
endforeach()
message(STATUS "every fault named")
