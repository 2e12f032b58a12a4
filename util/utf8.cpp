/*
 * Decodes, encodes and classifies UTF-8. NextCodePoint shortens the caller's view on every call
 * that finds text, so a loop over it ends once the view is empty. Printable is such a loop;
 * AppendUtf8 goes the other way, from code point to bytes.
 */
#include "util/utf8.h"

#include <algorithm>

#include "util/unicode_table.h"

namespace util {

long NextCodePoint(std::string_view& text) {
    if (text.empty()) return -1;
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Keeps the lead byte's payload bits: 0xE2 has length 3, and 0x7F >> 3 is 0x0F, which leaves
    // 2.
    long code = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length > 0 && text.size() >= static_cast<size_t>(length);
    for (int i = 1; valid && i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        valid = (next >> 6) == 0x2;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Catches overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 that two bytes must reach.
    valid = valid && code >= kSmallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    text.remove_prefix(valid ? static_cast<size_t>(length) : 1);
    return valid ? code : -1;
}

std::string Printable(std::string_view text, size_t mostBytes) {
    constexpr std::string_view kCut = "...";
    std::string shown;
    while (!text.empty()) {
        const std::string_view before = text;
        const long c = NextCodePoint(text);
        const std::string_view character =
            c < 0 || IsControl(c) ? std::string_view("?") : before.substr(0, before.size() - text.size());
        // The limit leaves out the dots, so a cut result can be mostBytes + 3 bytes long.
        if (shown.size() + character.size() > mostBytes) return shown + std::string(kCut);
        shown += character;
    }
    return shown;
}

bool MisleadsInNumber(long c) {
    const auto& table = unicode::kMisleadingInNumbers;
    // Finds the first range starting beyond c; only the one before it can hold c, so the table
    // must stay sorted and without overlaps.
    const auto* at = std::upper_bound(std::begin(table), std::end(table), c,
                                      [](long code, const unicode::Range& r) { return code < r.first; });
    return at != std::begin(table) && c <= (at - 1)->last;
}

void AppendUtf8(std::string& out, long c) {
    // The -1 of NextCodePoint becomes U+FFFD too.
    if (c < 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    const auto put = [&out](long byte) { out += static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC3 0xA9.
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace util
