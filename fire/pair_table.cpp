#include "fire/pair_table.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

namespace fire {
namespace {

static_assert(std::endian::native == std::endian::little,
              "pixel words are stored as little-endian bytes");

using Words = std::array<uint32_t, 256>;

// Each heat's pixel as one little-endian word: blue, green, red (and a zero
// byte), or the 5-6-5 word.
void PixelWords(const palette::Tables24& t, Words& words) {
    for (int h = 0; h < 256; ++h) {
        words[h] = t.BlueTable[h] | (uint32_t{t.GreenTable[h]} << 8) |
                   (uint32_t{t.RedTable[h]} << 16);
    }
}
void PixelWords(const palette::Tables16& t, Words& words) {
    for (int h = 0; h < 256; ++h) words[h] = t.LowTable[h] | (uint32_t{t.HighTable[h]} << 8);
}

// Whether two palettes hold the same bytes. The native C libraries' memcmp is
// vectorised; WebAssembly's goes byte by byte, so there the palettes are
// compared a word at a time with no early exit, which compiles to a few wide
// compares.
template <class Tables>
bool SameBytes(const Tables& a, const Tables& b) {
    static_assert(sizeof(Tables) % sizeof(uint64_t) == 0 && std::is_trivially_copyable_v<Tables>);
#if defined(__wasm__)
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    uint64_t differ = 0;
    for (size_t i = 0; i < sizeof(Tables); i += sizeof(uint64_t)) {
        uint64_t u, v;
        std::memcpy(&u, x + i, sizeof u);
        std::memcpy(&v, y + i, sizeof v);
        differ |= u ^ v;
    }
    return differ == 0;
#else
    return std::memcmp(&a, &b, sizeof a) == 0;
#endif
}

}  // namespace

template <class Format>
void PixelPairs<Format>::Refresh(const typename Format::Tables& palette) {
    if (!Allocated()) return;
    // 768 bytes compared a frame, against 64K words rebuilt: the table follows
    // any change of the palette without anyone having to announce it.
    if (built_ && SameBytes(builtFrom_, palette)) return;
    Words pixel;
    PixelWords(palette, pixel);
    constexpr int kSecondShift = 8 * Format::kStepBytes;
    for (int second = 0; second < 256; ++second)
        for (int first = 0; first < 256; ++first)
            words[Slot(static_cast<uint32_t>(first + 256 * second))] =
                Word{pixel[first]} | (Word{pixel[second]} << kSecondShift);
    int low = 0;
    while (low < 255 && pixel[low + 1] == pixel[0]) ++low;
    int high = 255;
    while (high > low && pixel[high - 1] == pixel[255]) --high;
    lowest = static_cast<uint8_t>(low);
    highest = static_cast<uint8_t>(high);
    builtFrom_ = palette;
    built_ = true;
}

template struct PixelPairs<Format16>;
template struct PixelPairs<Format24>;
template struct PixelPairs<Format32>;

}  // namespace fire
