// The locale's text as UTF-8, whatever its character set.
#include "platform/fltk/locale_text.h"

#include <gtest/gtest.h>

TEST(ToUtf8, ConvertsFromTheLocalesCharacterSet) {
    struct Case {
        const char* text;
        const char* codeset;
        const char* utf8;
    };
    for (const Case c : {Case{",", "UTF-8", ","},
                         {"\xC2\xB7", "UTF-8", "\xC2\xB7"},
                         {"\xB7", "ISO-8859-1", "\xC2\xB7"},  // the middle dot of a Latin-1 locale
                         {",", "ANSI_X3.4-1968", ","},        // the C locale's name for ASCII
                         {"\xB7", "ANSI_X3.4-1968", ""},      // not ASCII: nothing
                         {"\xA4", "ISO-8859-15", "\xE2\x82\xAC"},
                         {".", "NO-SUCH-SET", ""},
                         {"", "ISO-8859-1", ""}}) {
        SCOPED_TRACE(c.codeset);
        EXPECT_EQ(platform::fltk::ToUtf8(c.text, c.codeset), c.utf8);
    }
    EXPECT_EQ(platform::fltk::ToUtf8(",", nullptr), ",");
}
