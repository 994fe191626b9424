# Runs one bench tool (PROGRAM, named NAME) as a user who gets its command
# line wrong: with --help it ends with 0 and the usage on standard output;
# with an option no tool knows, with each option of its usage that takes a
# value but without that value, with each that takes a number but with a
# word instead, and with a word for a leading positional number, it ends
# with exit code 2, the reason and the usage on standard error and nothing
# on standard output. The options come from the usage the tool prints, so a
# tool or an option added later is checked as well.
cmake_minimum_required(VERSION 3.25)

# Runs the tool with the arguments; it must refuse them with the reason.
function(expect_refusal reason)
  execute_process(COMMAND "${PROGRAM}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc STREQUAL "2")
    message(FATAL_ERROR "${NAME} ${ARGN} ended with ${rc}, not 2:\n${out}\n${err}")
  endif()
  string(FIND "${err}" "${NAME}: ${reason}\n\nUsage: ${NAME} " at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${NAME} ${ARGN} said on standard error:\n${err}\nnot:\n${reason}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${NAME} ${ARGN} printed on standard output:\n${out}")
  endif()
endfunction()

execute_process(COMMAND "${PROGRAM}" --help
  RESULT_VARIABLE rc OUTPUT_VARIABLE usage ERROR_VARIABLE err TIMEOUT 120)
string(FIND "${usage}" "Usage: ${NAME} " at)
if(NOT rc STREQUAL "0" OR NOT at EQUAL 0)
  message(FATAL_ERROR "${NAME} --help ended with ${rc}:\n${usage}\n${err}")
endif()

expect_refusal("Unknown option 'bogus'." --bogus)

# The usage's words, brackets and line ends apart: "[--runs N]" gives
# "--runs" and its value "N"; "[--full | --tree]" and "[--check] [FILE]"
# options without values; "[--op + | * | AND]" one value with its
# alternatives; an upper-case word that no option takes, as "[COUNT [SEED]]",
# a positional argument. A line end closes what its line opened. (Brackets
# become braces: a list keeps what stands between brackets in one element.)
string(REPLACE "[" " { " words "${usage}")
string(REPLACE "]" " } " words "${words}")
string(REPLACE "\n" " } " words "${words}")
string(STRIP "${words}" words)
string(REGEX REPLACE " +" ";" words "${words}")
list(LENGTH words count)
# A placeholder of a whole number, or of a list or choice of them.
set(number_value "^(N|S|J|K|[0-9]+\\|[0-9]+|[0-9]+\\.\\.[0-9]+|N(,N)*,\\.\\.\\.)$")
set(number_positional "^(N|COUNT|SEED|RUNS|LEVELS|TABLES|TERMS|KB)$")
set(value_options "")
set(first_positional "")
set(i 0)
while(i LESS count)
  list(GET words ${i} word)
  math(EXPR i "${i} + 1")
  if(word MATCHES "^--[a-z0-9-]+$")
    if(i LESS count)
      list(GET words ${i} value)
      if(NOT value MATCHES "^([{}|]|-.*)$")
        math(EXPR i "${i} + 1")
        list(APPEND value_options "${word}")
        if(value MATCHES "${number_value}")
          expect_refusal("'${word}' needs a whole number, not 'x1'." ${word} x1)
        endif()
        # The value's alternatives: "| *", "| AND".
        while(i LESS count)
          list(GET words ${i} next)
          if(NOT next STREQUAL "|")
            break()
          endif()
          math(EXPR i "${i} + 2")
        endwhile()
      endif()
    endif()
  elseif(word MATCHES "^[A-Z]+$" AND first_positional STREQUAL "")
    set(first_positional "${word}")
  endif()
endwhile()

list(REMOVE_DUPLICATES value_options)
foreach(option IN LISTS value_options)
  expect_refusal("Missing value after '${option}'." ${option})
endforeach()
if(first_positional MATCHES "${number_positional}")
  expect_refusal("'${first_positional}' needs a whole number, not 'x1'." x1)
endif()
