# Compresses IN into OUT as Debian wants it: gzip -9, no name or time stamp inside, so that two
# builds give the same bytes. Run as cmake -DIN=... -DOUT=... -P gzip.cmake.
execute_process(COMMAND gzip -9n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
