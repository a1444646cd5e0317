# cmake -DTITLE_FILE=<program> -DSHIPPED=<config/title.json> -DFRESH=<scratch file> -P check_title_file.cmake
# Fails unless the program's output equals the shipped file byte for byte.
execute_process(COMMAND ${TITLE_FILE} OUTPUT_FILE ${FRESH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "title-file failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${SHIPPED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${SHIPPED} differs from the output of title-file (${FRESH}); "
                      "rewrite it with: cmake --build <build dir> --target title-file-update")
endif()
