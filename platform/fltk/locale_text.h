// Text the C library gives in the user's locale (its decimal separator), in
// the locale's own character set: as UTF-8, which the toolkit and the
// accessibility bridge take. Header-only, so that its table test needs no
// display.
#pragma once
#include <iconv.h>

#include <cstring>
#include <string>
#include <string_view>

namespace platform::fltk {

// `text` in character set `codeset` (as nl_langinfo(CODESET) names it) as
// UTF-8; empty when the set is unknown or the text is not in it.
inline std::string ToUtf8(std::string_view text, const char* codeset) {
    if (!codeset || std::strcmp(codeset, "UTF-8") == 0) return std::string(text);
    const iconv_t convert = ::iconv_open("UTF-8", codeset);
    if (convert == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in(text), out(4 * text.size() + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t left = in.size(), room = out.size();
    const bool converted = ::iconv(convert, &from, &left, &to, &room) != static_cast<size_t>(-1) && left == 0;
    ::iconv_close(convert);
    if (!converted) return {};
    out.resize(out.size() - room);
    return out;
}

}  // namespace platform::fltk
