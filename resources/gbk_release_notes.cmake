# Turns the UTF-8 release notes into their built-in form: GBK bytes, CR LF between lines, none after the last.
# cmake -DICONV=<iconv> -DINPUT=<UTF-8 text> -DOUTPUT=<file> -P gbk_release_notes.cmake
foreach(var ICONV INPUT OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "gbk_release_notes: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(text MATCHES "\r")
  message(FATAL_ERROR "gbk_release_notes: ${INPUT} has a carriage return outside a CR LF pair")
endif()
# The built-in form has no break after its last line, whatever the editor left there.
string(REGEX REPLACE "\n+$" "" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")

# Line ends are ASCII and so the same in both encodings: convert once the lines are final.
file(WRITE "${OUTPUT}.utf8" "${text}")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t GBK
  INPUT_FILE "${OUTPUT}.utf8"
  OUTPUT_FILE "${OUTPUT}.tmp"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
file(REMOVE "${OUTPUT}.utf8")
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gbk_release_notes: ${INPUT} does not convert to GBK: ${errors}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
