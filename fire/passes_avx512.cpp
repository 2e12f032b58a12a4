// The frame step on AVX-512 VBMI: the body of fire/pass_bodies.h on 64 byte
// lanes, the pixels looked up from the palette itself, held in registers, by
// byte permutes. (Its cooling sweep is AVX2's: 64 lanes measured no faster.)
#include <array>
#include <cstdint>

#include "fire/passes.h"
#include "fire/simd.h"

#if FIRE_HAVE_X86
namespace fire::detail::avx512 {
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

}  // namespace
}  // namespace fire::detail::avx512

FIRE_TARGET_BEGIN(FIRE_SET_AVX512)
namespace fire::detail::avx512 {
namespace {

using Ops = simd::Avx512;
#include "fire/pass_bodies.h"

// A 256-byte table in four registers; a lookup is two permutes over 128
// bytes each and a blend on the heat's top bit, 64 heats at once, with no
// load from memory.
struct RegisterTable {
    V quarter[4];
};
inline RegisterTable LoadTable(const uint8_t* table) {
    return {{Ops::Load(table), Ops::Load(table + 64), Ops::Load(table + 128), Ops::Load(table + 192)}};
}
inline V Look(const RegisterTable& t, V heat) {
    const V low = _mm512_permutex2var_epi8(t.quarter[0], heat, t.quarter[1]);
    const V high = _mm512_permutex2var_epi8(t.quarter[2], heat, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(heat), low, high);
}

// 64 heats' pixels: each byte looked up in its table, then laid out by the
// permutes of Layout into kStep registers of the frame.
template <class Format>
struct RegisterPixels {
    static constexpr int kStep = Format::kStepBytes;
    static constexpr int kBytes = Format::kBitsPerPixel == 16 ? 2 : 3;  // looked-up bytes per pixel
    RegisterTable looked[kBytes];
    V firstTwo[kStep], third[kStep];

    explicit RegisterPixels(const typename Format::Tables& palette) {
        constexpr auto& kLayout = Layout<kStep>::kIndices;
        const auto tables = ByteTables(palette);
        static_assert(static_cast<int>(tables.size()) == kBytes);
        for (int b = 0; b < kBytes; ++b) looked[b] = LoadTable(tables[b]);
        for (int r = 0; r < kStep; ++r) {
            firstTwo[r] = Ops::Load(kLayout.firstTwo.data() + 64 * r);
            third[r] = Ops::Load(kLayout.third.data() + 64 * r);
        }
    }
    void Put(V heat, uint8_t* out) const {
        constexpr auto& kLayout = Layout<kStep>::kIndices;
        V bytes[kBytes];
        for (int b = 0; b < kBytes; ++b) bytes[b] = Look(looked[b], heat);
        for (int r = 0; r < kStep; ++r) {
            V pixels = _mm512_maskz_permutex2var_epi8(kLayout.firstTwoBytes[r], bytes[0], firstTwo[r], bytes[1]);
            if constexpr (kBytes == 3)
                pixels = _mm512_mask_permutexvar_epi8(pixels, kLayout.thirdBytes[r], third[r], bytes[2]);
            Ops::Store(out + 64 * r, pixels);
        }
    }
};

template <class Format>
void Step(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field, uint8_t* frame) {
    const RegisterPixels<Format> pixels(field);
    FusedStep<Format>(src, dst, cool, pixels, frame);
}

}  // namespace
}  // namespace fire::detail::avx512
FIRE_TARGET_END

namespace fire::detail {

// The entry, compiled for any x86-64 (see StepAvx2).
template <class Format>
void StepAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                uint8_t* frame) {
    avx512::Step<Format>(src, dst, cool, field, frame);
}

template void StepAvx512(const uint8_t*, uint8_t*, const uint8_t*, const FireField16&, uint8_t*);
template void StepAvx512(const uint8_t*, uint8_t*, const uint8_t*, const FireField24&, uint8_t*);
template void StepAvx512(const uint8_t*, uint8_t*, const uint8_t*, const FireField32&, uint8_t*);

}  // namespace fire::detail
#endif
