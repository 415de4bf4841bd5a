# Writes the manual page from the game's --help, so a new option reaches the manual with no second copy
# to forget. The help's option lines become OPTIONS; a heading such as "environment:" opens a section of
# its own. The prose around them (name, description, files, exit status) is in plankway.6.in.
#   cmake -DEXE=plankway -DVERSION=0.1.0 -DTEMPLATE=plankway.6.in -DCHANGELOG=changelog -DOUT=plankway.6
#         -DDATADIR=/usr/share/games/plankway -P manpage.cmake
# writes OUT and OUT.gz (gzip -9, no name or time stamp: the same bytes every build).

execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${EXE} --help failed (${status})")
endif()

# Text as roff reads it: a backslash is \e, an option's dashes are minus signs (\-) so that a search and
# a copy from the page find the option, and a line never starts with a control character.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "--" "\\-\\-" text "${text}")
  string(REGEX REPLACE "(^|[ ([])-([A-Za-z])" "\\1\\\\-\\2" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An option with its arguments: the option bold, each argument's name in italics. Every dash of an
# option's name is a minus sign.
function(roff_term term out)
  string(REGEX MATCH "^[^ ]+" name "${term}")
  string(LENGTH "${name}" n)
  string(SUBSTRING "${term}" ${n} -1 args)
  string(REPLACE "-" "\\-" name "${name}")
  string(REGEX REPLACE "([A-Za-z][A-Za-z_]*)" "\\\\fI\\1\\\\fR" args "${args}")
  set(${out} "\\fB${name}\\fR${args}" PARENT_SCOPE)
endfunction()

# A semicolon would split CMake's list of lines: it waits as a unit separator until the page is written.
string(ASCII 31 semicolon)
string(REPLACE ";" "${semicolon}" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(synopsis "")
set(sections ".SH OPTIONS")
set(item "")
foreach(line IN LISTS lines)
  if(line MATCHES "^usage: (.*)$")
    roff_term("${CMAKE_MATCH_1}" synopsis)
  elseif(line MATCHES "^([a-z][a-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" heading)
    string(APPEND sections "\n.SH ${heading}")
  elseif(line MATCHES "^  ([^ ].*[^ ])   *([^ ].*)$")
    # An item: its term, then two or more spaces, then the start of its description.
    roff_term("${CMAKE_MATCH_1}" term)
    roff_text("${CMAKE_MATCH_2}" text)
    string(APPEND sections "\n.TP\n${term}\n${text}")
  elseif(line MATCHES "^  ([^ ]+)$")
    roff_term("${CMAKE_MATCH_1}" term)
    string(APPEND sections "\n.TP\n${term}")
  elseif(line MATCHES "^    *([^ ].*)$")
    # The description goes on; roff fills the lines again.
    roff_text("${CMAKE_MATCH_1}" text)
    string(APPEND sections "\n${text}")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "plankway --help has a line the manual cannot place: '${line}'")
  endif()
endforeach()
if(synopsis STREQUAL "")
  message(FATAL_ERROR "plankway --help has no usage line")
endif()

# The page's date is that of the newest changelog entry, so the page changes only with a release.
file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" _ "${trailer}")
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month LESS 0)
  message(FATAL_ERROR "${CHANGELOG}: the newest entry has no date")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month "0${month}")
endif()
if(day LESS 10)
  set(day "0${day}")
endif()
set(DATE "${year}-${month}-${day}")

set(SYNOPSIS "${synopsis}")
string(REPLACE "${semicolon}" ";" SECTIONS "${sections}")
roff_text("${DATADIR}" DATADIR)
configure_file(${TEMPLATE} ${OUT} @ONLY)
execute_process(COMMAND gzip -9nc ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${status})")
endif()
