cmake_minimum_required(VERSION 3.25)
# Puts a manual page's markdown together: each block
#   <!-- include FILE -->  ...  <!-- end include -->
# becomes the contents of FILE (from the page's folder), and HTML comments
# are dropped, and so is the docs check's mark "*(illustration)*", which
# is for the readers of the markdown. The title line's @VERSION@ and @DATE@
# become the version and the date (SOURCE_DATE_EPOCH's, when it is set, so
# that a package build gives the same page each time).
# Usage: cmake -DINPUT=page.1.md -DOUTPUT=out.md -DVERSION=1.2.3 -P assemble.cmake
get_filename_component(folder "${INPUT}" ABSOLUTE)
get_filename_component(folder "${folder}" DIRECTORY)
file(READ "${INPUT}" page)

set(result "")
while(TRUE)
  string(FIND "${page}" "<!-- include " start)
  if(start EQUAL -1)
    string(APPEND result "${page}")
    break()
  endif()
  string(SUBSTRING "${page}" 0 ${start} before)
  string(APPEND result "${before}")
  string(SUBSTRING "${page}" ${start} -1 page)
  string(REGEX MATCH "^<!-- include ([^ ]+) -->" directive "${page}")
  if(NOT directive)
    message(FATAL_ERROR "${INPUT}: an include without a file name")
  endif()
  set(fragment "${folder}/${CMAKE_MATCH_1}")
  if(NOT EXISTS "${fragment}")
    message(FATAL_ERROR "${INPUT}: ${CMAKE_MATCH_1} does not exist")
  endif()
  file(READ "${fragment}" contents)
  string(APPEND result "${contents}")
  string(FIND "${page}" "<!-- end include -->" stop)
  if(stop EQUAL -1)
    message(FATAL_ERROR "${INPUT}: include of ${CMAKE_MATCH_1} without <!-- end include -->")
  endif()
  math(EXPR stop "${stop} + 20")
  string(SUBSTRING "${page}" ${stop} -1 page)
endwhile()

# Comments are for the readers of the sources.
while(TRUE)
  string(FIND "${result}" "<!--" start)
  if(start EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${result}" ${start} -1 rest)
  string(FIND "${rest}" "-->" stop)
  if(stop EQUAL -1)
    message(FATAL_ERROR "${INPUT}: a comment that is not closed")
  endif()
  math(EXPR stop "${stop} + 3")
  string(SUBSTRING "${result}" 0 ${start} before)
  string(SUBSTRING "${rest}" ${stop} -1 after)
  set(result "${before}${after}")
endwhile()

string(REPLACE " *(illustration)*" "" result "${result}")
string(REPLACE "*(illustration)*" "" result "${result}")
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(REPLACE "@VERSION@" "${VERSION}" result "${result}")
string(REPLACE "@DATE@" "${date}" result "${result}")

file(WRITE "${OUTPUT}" "${result}")
