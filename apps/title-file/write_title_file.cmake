# cmake -DTITLE_FILE=<program> -DOUTPUT=<file> -P write_title_file.cmake
# Writes the program's output to OUTPUT; fails when the program fails.
execute_process(COMMAND ${TITLE_FILE} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "title-file failed: ${status}")
endif()
