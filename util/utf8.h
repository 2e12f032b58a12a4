// UTF-8 as the program meets it from outside (the system's settings, the
// command line, the environment): read one character at a time, with any
// bytes that are not UTF-8 told apart.
#pragma once
#include <string>
#include <string_view>

namespace util {

// The code point at the front of `text`, consumed; or -1 for bytes that are
// not UTF-8 (a stray byte, a cut or overlong sequence, a surrogate), of which
// the first byte alone is consumed.
long NextCodePoint(std::string_view& text);

// The UTF-8 of a code point (up to U+10FFFF; a surrogate or anything larger
// as U+FFFD), appended to `out`.
void AppendUtf8(std::string& out, long codePoint);

// A control character: C0, DEL, C1, or the line and paragraph separators.
constexpr bool IsControl(long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// A character that would make a number misread or cut it: a decimal digit
// of any script, a control or format character (a zero-width space, a
// direction override), or a line or paragraph separator.
bool MisleadsInNumber(long codePoint);

// Text from outside as one line of a message may show it: every control
// character and every byte that is not UTF-8 shown as '?', and at most
// `mostBytes` bytes of it, cut between characters and then marked "...".
std::string Printable(std::string_view text, size_t mostBytes);

}  // namespace util
