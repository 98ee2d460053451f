# Compiles a script with parvelc and runs the program it made: the runtime
# must find the archive, expand the compressed script and run it to its
# Exit, whose code comes back as the program's exit code.
# Arguments: -DEMULATOR= -DPARVELC= -DWORK_DIR=
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(script "; A script long enough to be stored compressed.\r\n")
foreach(i RANGE 20)
  string(APPEND script "; comment line ${i}, repeated so that matches occur\r\n")
endforeach()
string(APPEND script "Exit, 7\r\n")
file(WRITE ${WORK_DIR}/exit7.txt "${script}")

execute_process(COMMAND ${EMULATOR} ${PARVELC} exit7.txt -o exit7.exe
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "parvelc failed (${code}):\n${out}\n${err}")
endif()
if(NOT out MATCHES "compressed +[0-9]+ +[0-9]+  >PARVEL SCRIPT<")
  message(FATAL_ERROR "the script was not stored compressed:\n${out}")
endif()
execute_process(COMMAND ${EMULATOR} exit7.exe WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE code)
if(NOT code EQUAL 7)
  message(FATAL_ERROR "the compiled program ended with ${code}, not with the script's 7")
endif()

# The check, with the Windows conversion calls: a UTF-8 character that
# Windows-1252 has converts, one that it lacks is an error naming it, and
# messages quote the script in UTF-8 again. Findings go to standard error.
file(WRITE ${WORK_DIR}/fits.txt "Send, café\r\n")
file(WRITE ${WORK_DIR}/unfit.txt "Sleep, 1\r\nSend, 中\r\n")
execute_process(COMMAND ${EMULATOR} ${PARVELC} --check fits.txt WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT err MATCHES "stored in Windows-1252")
  message(FATAL_ERROR "parvelc --check fits.txt (${code}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${EMULATOR} ${PARVELC} --check unfit.txt WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT err MATCHES "unfit.txt:2:7: error: the character U\\+4E2D")
  message(FATAL_ERROR "parvelc --check unfit.txt (${code}):\n${out}\n${err}")
endif()
file(WRITE ${WORK_DIR}/quoted.txt "Sleep, 1\r\ncafé\r\n")
execute_process(COMMAND ${EMULATOR} ${PARVELC} --check quoted.txt WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 1 OR NOT err MATCHES "unknown command \"café\"")
  message(FATAL_ERROR "parvelc --check quoted.txt (${code}):\n${out}\n${err}")
endif()
