# The characters that would make a number misread, from the Unicode
# Character Database as Debian ships it (unicode-data): every decimal digit
# of any script (Nd), every control and format character (Cc, Cf: U+200B,
# U+202E, U+2066 among them) and the line and paragraph separators (Zl, Zp).
# Written at configure time as a sorted table of ranges, so that each build
# (Linux, Windows, the page) carries the same data and the rule follows the
# standard's categories, not a list of scripts.
#   fire_unicode_table(HEADER)
set(FIRE_UNICODE_DATA /usr/share/unicode/UnicodeData.txt CACHE FILEPATH
    "The Unicode Character Database's UnicodeData.txt (Debian's unicode-data)")

function(fire_unicode_table header)
  if(NOT EXISTS "${FIRE_UNICODE_DATA}")
    message(FATAL_ERROR "No Unicode data at ${FIRE_UNICODE_DATA}: install unicode-data (script/bootstrap build does).")
  endif()
  file(STRINGS "${FIRE_UNICODE_DATA}" lines REGEX "^[0-9A-F]+;[^;]*;(Nd|Cc|Cf|Zl|Zp);")
  set(ranges "")
  set(first -1)
  set(last -2)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[0-9A-F]+" hex "${line}")
    math(EXPR code "0x${hex}")
    math(EXPR next "${last} + 1")
    if(code EQUAL next)
      set(last ${code})
    else()
      if(first GREATER_EQUAL 0)
        math(EXPR a "${first}" OUTPUT_FORMAT HEXADECIMAL)
        math(EXPR b "${last}" OUTPUT_FORMAT HEXADECIMAL)
        string(APPEND ranges "    {${a}, ${b}},\n")
      endif()
      set(first ${code})
      set(last ${code})
    endif()
  endforeach()
  math(EXPR a "${first}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b "${last}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND ranges "    {${a}, ${b}},\n")
  file(CONFIGURE OUTPUT "${header}" CONTENT "// Made by util/unicode_table.cmake from ${FIRE_UNICODE_DATA}; not edited.
#pragma once

namespace util::unicode {

struct Range {
    long first, last;
};
// Nd, Cc, Cf, Zl and Zp, in order of code point.
inline constexpr Range kMisleadingInNumbers[] = {
${ranges}};

}  // namespace util::unicode
" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FIRE_UNICODE_DATA}")
endfunction()
