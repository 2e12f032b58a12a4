#include <array>
#include <cstdint>

#include "fire/kernels.h"
#include "fire/step_paths.h"

namespace fire::detail {
namespace {

// The bytes of a pixel, each from its own palette table: the step looks a
// heat up in every table and lays the bytes side by side. A 32-bit pixel's
// fourth byte is zero.
inline std::array<const uint8_t*, 2> ByteTables(const palette::Tables16& t) {
    return {t.LowTable.data(), t.HighTable.data()};
}
inline std::array<const uint8_t*, 3> ByteTables(const palette::Tables24& t) {
    return {t.BlueTable.data(), t.GreenTable.data(), t.RedTable.data()};
}

}  // namespace
}  // namespace fire::detail

#if FIRE_HAVE_X86
namespace fire::detail {
namespace {

// A 256-byte table in four registers; a lookup is two permutes over 128
// bytes each and a blend on the heat's top bit, 64 heats at once, with no
// load from memory.
struct RegisterTable {
    __m512i quarter[4];
};
FIRE_AVX512 inline RegisterTable LoadTable(const uint8_t* table) {
    return {{Load64(table), Load64(table + 64), Load64(table + 128), Load64(table + 192)}};
}
FIRE_AVX512 inline __m512i Look(const RegisterTable& t, __m512i heat) {
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], heat, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], heat, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(heat), low, high);
}

// How 64 pixels of kStep bytes fill kStep registers of the frame: byte j of
// register r is byte g % kStep of pixel g / kStep, g = 64 r + j. The first
// permute takes bytes 0 and 1 from their two looked-up registers (an index
// of 64 or more picks the second), the second writes byte 2 over it; every
// other byte is zero.
template <int kStep>
struct Layout {
    struct Indices {
        std::array<uint8_t, 64 * kStep> firstTwo{}, third{};
        std::array<uint64_t, kStep> firstTwoBytes{}, thirdBytes{};
    };
    static constexpr Indices Make() {
        Indices made;
        for (int g = 0; g < 64 * kStep; ++g) {
            const int pixel = g / kStep, byte = g % kStep;
            const uint64_t bit = uint64_t{1} << (g % 64);
            if (byte < 2) {
                made.firstTwo[g] = static_cast<uint8_t>(pixel + 64 * byte);
                made.firstTwoBytes[g / 64] |= bit;
            } else if (byte == 2) {
                made.third[g] = static_cast<uint8_t>(pixel);
                made.thirdBytes[g / 64] |= bit;
            }
        }
        return made;
    }
    static constexpr Indices kIndices = Make();
};

template <class Format>
FIRE_AVX512 void Step(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                      const typename Format::Tables& palette, uint8_t* frame) {
    constexpr int kStep = Format::kStepBytes;
    constexpr auto& kLayout = Layout<kStep>::kIndices;
    const auto tables = ByteTables(palette);
    constexpr int kBytes = static_cast<int>(tables.size());  // looked-up bytes per pixel: 2 or 3
    RegisterTable looked[kBytes];
    for (int b = 0; b < kBytes; ++b) looked[b] = LoadTable(tables[b]);
    __m512i firstTwo[kStep], third[kStep];
    for (int r = 0; r < kStep; ++r) {
        firstTwo[r] = Load64(kLayout.firstTwo.data() + 64 * r);
        third[r] = Load64(kLayout.third.data() + 64 * r);
    }
    auto sixtyFour = [&](int t) FIRE_AVX512 {
        const __m512i mean = FourCellMean64(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
        const __m512i heat = _mm512_subs_epu8(mean, Load64(cool + t + kRowLength));
        Store64(dst + t, heat);
        __m512i bytes[kBytes];
        for (int b = 0; b < kBytes; ++b) bytes[b] = Look(looked[b], heat);
        for (int r = 0; r < kStep; ++r) {
            __m512i out = _mm512_maskz_permutex2var_epi8(kLayout.firstTwoBytes[r], bytes[0], firstTwo[r], bytes[1]);
            if constexpr (kBytes == 3) out = _mm512_mask_permutexvar_epi8(out, kLayout.thirdBytes[r], third[r], bytes[2]);
            Store64(frame + t * kStep + 64 * r, out);
        }
    };
    for (int t = 0; t + 64 <= kStepCells; t += 64) sixtyFour(t);
    // The last 64 again, ending on the last cell, as the AVX2 step does.
    sixtyFour(kStepCells - 64);
}

}  // namespace

// An entry without the AVX-512 attribute (see StepAvx2).
template <class Format>
void StepAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const typename Format::Tables& palette,
                uint8_t* frame) {
    Step<Format>(src, dst, cool, palette, frame);
}

}  // namespace fire::detail
#else
namespace fire::detail {

// Never chosen in this build (RunnablePath says so), but present, so that the
// frame step's one dispatch needs no conditional code: the same bytes, the
// pixels looked up cell by cell.
template <class Format>
void StepAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const typename Format::Tables& palette,
                uint8_t* frame) {
    HeatPortable(src, dst, cool);
    const auto tables = ByteTables(palette);
    for (int t = 0; t < kStepCells; ++t)
        for (int b = 0; b < Format::kStepBytes; ++b)
            frame[t * Format::kStepBytes + b] = b < static_cast<int>(tables.size()) ? tables[b][dst[t]] : 0;
}

}  // namespace fire::detail
#endif

namespace fire::detail {
template void StepAvx512<Format16>(const uint8_t*, uint8_t*, const uint8_t*, const palette::Tables16&, uint8_t*);
template void StepAvx512<Format24>(const uint8_t*, uint8_t*, const uint8_t*, const palette::Tables24&, uint8_t*);
template void StepAvx512<Format32>(const uint8_t*, uint8_t*, const uint8_t*, const palette::Tables24&, uint8_t*);
}  // namespace fire::detail
