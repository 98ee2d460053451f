# Fails if PROGRAM holds any symbol of the runtime's core: the platform seam,
# the simulated desktop, or one of the runtime's own classes. The compiler
# shares the format library with the runtime and nothing else.
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR symbols STREQUAL "")
  message(FATAL_ERROR "nm found no symbols in ${PROGRAM}")
endif()
# A scope at the start of a name or inside a signature.
set(scopes "sim|platform|Interpreter|HostWindow|KeySender|ScriptStore|ScriptArchive")
string(REGEX MATCHALL "[^\n]*[ (<,*&](${scopes})::[^\n]*" found "${symbols}")
list(LENGTH found count)
if(count GREATER 0)
  string(REPLACE ";" "\n" shown "${found}")
  message(FATAL_ERROR "${PROGRAM} holds ${count} symbols of the runtime:\n${shown}")
endif()
message(STATUS "${PROGRAM}: no symbol of the runtime")
