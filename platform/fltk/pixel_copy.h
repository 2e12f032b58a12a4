// The picture's pixels as the X display wants them, as pure functions of the
// bytes: the fire writes 5-6-5 words (16 bits a pixel) or blue, green, red
// bytes (24 and 32); a display whose channels lie otherwise (5-5-5 at depth
// 15, 10-10-10 at depth 30, blue and red swapped) gets each pixel converted,
// and a picture drawn at a whole factor above 1 gets each pixel repeated into
// a factor x factor square. No Xlib here: the table test drives it directly.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::fltk {

// The display's channel masks (an X visual's blue_mask, green_mask, red_mask).
struct ChannelMasks {
    unsigned long blue, green, red;
};

class PixelConversion {
public:
    // For a display of `bitsPerPixel` bits a pixel (16, 24 or 32) and those
    // channels. Where they are the fire's own layout, or not true colour
    // (a mask of 0), pixels are copied as they are.
    PixelConversion(int bitsPerPixel, ChannelMasks masks) : step_(static_cast<size_t>(bitsPerPixel / 8)) {
        if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return;
        const bool words = bitsPerPixel == 16;
        if (words && masks.blue == 0x1f && masks.green == 0x7e0 && masks.red == 0xf800) return;
        if (!words && masks.blue == 0xff && masks.green == 0xff00 && masks.red == 0xff0000) return;
        const unsigned long each[3] = {masks.blue, masks.green, masks.red};
        // Each of the fire's channel values (5, 6 and 5 bits in a word; 8 bits
        // otherwise) mapped onto the display's channel, rounded to the nearest.
        const uint32_t fireTop[3] = {words ? 31u : 255u, words ? 63u : 255u, words ? 31u : 255u};
        for (size_t c = 0; c < 3; ++c) {
            const unsigned long mask = each[c];
            if (mask == 0) return;  // not a true-colour visual: nothing to map onto
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            const unsigned long top = mask >> shift;  // the channel's largest value
            for (uint32_t v = 0; v <= fireTop[c]; ++v)
                channel_[c][v] = static_cast<uint32_t>(((v * top + fireTop[c] / 2) / fireTop[c]) << shift);
        }
        convert_ = true;
    }

    bool Converts() const { return convert_; }
    size_t BytesPerPixel() const { return step_; }

    // One fire pixel, at `in`, as the display's pixel value.
    uint32_t operator()(const uint8_t* in) const {
        switch (step_) {
            case 2: return convert_ ? Pixel<2, true>(in) : Pixel<2, false>(in);
            case 3: return convert_ ? Pixel<3, true>(in) : Pixel<3, false>(in);
            case 4: return convert_ ? Pixel<4, true>(in) : Pixel<4, false>(in);
            default: return 0;  // no fire pixel has another size
        }
    }
    // The same for a known pixel size and conversion, which the copy's inner
    // loop is compiled for.
    template <size_t kStep, bool kConvert>
    uint32_t Pixel(const uint8_t* in) const {
        if constexpr (kStep == 2) {  // a 5-6-5 word, blue in the low bits
            const unsigned word = in[0] | (in[1] << 8);
            if constexpr (kConvert) return channel_[0][word & 31] | channel_[1][(word >> 5) & 63] | channel_[2][word >> 11];
            return word;
        } else if constexpr (kConvert) {
            return channel_[0][in[0]] | channel_[1][in[1]] | channel_[2][in[2]];
        } else {
            uint32_t pixel = 0;
            std::memcpy(&pixel, in, kStep);
            return pixel;
        }
    }

private:
    size_t step_;
    bool convert_ = false;
    std::array<std::array<uint32_t, 256>, 3> channel_{};  // blue, green, red: each fire value's bits
};

namespace detail {

// Sixteen bytes of pixels of one size, for the repeat below.
template <size_t kStep>
struct PixelVector;
template <>
struct PixelVector<2> {
    typedef uint16_t Type __attribute__((vector_size(16)));
};
template <>
struct PixelVector<4> {
    typedef uint32_t Type __attribute__((vector_size(16)));
};

// The j-th vector of a run of pixels each repeated kFactor times: lane i
// holds the pixel (j x lanes + i) / kFactor of `pixels`.
template <size_t kFactor, size_t j, class Vector, size_t... i>
inline Vector Repeated(Vector pixels, std::index_sequence<i...>) {
    constexpr size_t kLanes = sizeof...(i);
    return __builtin_shufflevector(pixels, pixels, ((j * kLanes + i) / kFactor)...);
}

// The repeat done a vector at a time: each 16 bytes of the row become kFactor
// vectors, by shuffles that need no more than the processor's baseline
// (unpacks and 32-bit shuffles). Returns how many pixels it did; the rest
// of the row is left to the pixel loop.
template <size_t kStep, size_t kFactor>
size_t RepeatVectors(const uint8_t* from, size_t width, uint8_t*& to) {
    using Vector = typename PixelVector<kStep>::Type;
    constexpr size_t kLanes = sizeof(Vector) / kStep;
    size_t c = 0;
    for (; c + kLanes <= width; c += kLanes) {
        Vector pixels;
        std::memcpy(&pixels, from + c * kStep, sizeof pixels);
        [&]<size_t... j>(std::index_sequence<j...>) {
            ((void)[&] {
                const Vector out = Repeated<kFactor, j>(pixels, std::make_index_sequence<kLanes>{});
                std::memcpy(to + j * sizeof out, &out, sizeof out);
            }(), ...);
        }(std::make_index_sequence<kFactor>{});
        to += kFactor * sizeof(Vector);
    }
    return c;
}

// Whether the vector repeat serves: pixels copied as they are, of 2 bytes
// at 2x, or of 4 bytes at 2x and 3x. Repeating 2-byte pixels three times
// takes byte shuffles that the baseline lacks, and measured no faster.
template <size_t kStep, bool kConvert, size_t kFactor>
inline constexpr bool kRepeatsVectors =
    !kConvert && ((kStep == 2 && kFactor == 2) || (kStep == 4 && (kFactor == 2 || kFactor == 3)));

// One row, each pixel converted and repeated kFactor times (any factor for 0):
// the sizes known, every store is a plain one.
template <size_t kStep, bool kConvert, size_t kFactor>
void ScaleRow(const uint8_t* from, size_t width, size_t factor, const PixelConversion& convert, uint8_t* to) {
    const size_t repeat = kFactor ? kFactor : factor;
    size_t done = 0;
    if constexpr (kRepeatsVectors<kStep, kConvert, kFactor>) done = RepeatVectors<kStep, kFactor>(from, width, to);
    for (size_t c = done; c < width; ++c) {
        const uint32_t pixel = convert.Pixel<kStep, kConvert>(from + c * kStep);
        for (size_t i = 0; i < repeat; ++i, to += kStep) std::memcpy(to, &pixel, kStep);
    }
}

template <size_t kStep, bool kConvert>
void CopyRows(const uint8_t* in, size_t inStride, size_t width, size_t rows, size_t factor,
              const PixelConversion& convert, uint8_t* out, size_t outStride) {
    auto* scale = factor == 1   ? ScaleRow<kStep, kConvert, 1>
                  : factor == 2 ? ScaleRow<kStep, kConvert, 2>
                  : factor == 3 ? ScaleRow<kStep, kConvert, 3>
                                : ScaleRow<kStep, kConvert, 0>;
    for (size_t r = 0; r < rows; ++r) {
        uint8_t* first = out + r * factor * outStride;
        scale(in + r * inStride, width, factor, convert, first);
        // The row's copies below it: whole rows.
        for (size_t i = 1; i < factor; ++i) std::memcpy(first + i * outStride, first, width * factor * kStep);
    }
}

}  // namespace detail

// Rows of the fire's image into the display's image: `rows` rows of `width`
// pixels, `inStride` bytes apart, each pixel converted and repeated `factor`
// times across and down; the display's rows are `outStride` bytes apart and
// its pixels little-endian, as the picture's images are made.
inline void CopyPixels(const uint8_t* in, size_t inStride, size_t width, size_t rows, size_t factor,
                       const PixelConversion& convert, uint8_t* out, size_t outStride) {
    using Copy = decltype(&detail::CopyRows<2, false>);
    // By bytes per pixel (2, 3, 4), then copied as they are or converted.
    static constexpr Copy kCopies[3][2] = {{detail::CopyRows<2, false>, detail::CopyRows<2, true>},
                                           {detail::CopyRows<3, false>, detail::CopyRows<3, true>},
                                           {detail::CopyRows<4, false>, detail::CopyRows<4, true>}};
    const size_t step = convert.BytesPerPixel();
    if (step < 2 || step > 4) return;  // no fire pixel has another size: nothing to copy
    kCopies[step - 2][convert.Converts() ? 1 : 0](in, inStride, width, rows, factor, convert, out, outStride);
}

// `count` bytes of the fire's image (rows of `width` pixels, `stride` bytes
// apart; the last row as far as the count reaches) into the display's image,
// as CopyPixels copies them. Returns the bytes of the fire's image copied.
inline size_t CopyImage(const uint8_t* in, size_t count, size_t stride, size_t width, size_t factor,
                        const PixelConversion& convert, uint8_t* out, size_t outStride) {
    const size_t step = convert.BytesPerPixel();
    const size_t rows = count / stride, rest = std::min((count % stride) / step, width);
    CopyPixels(in, stride, width, rows, factor, convert, out, outStride);
    if (rest) CopyPixels(in + rows * stride, stride, rest, 1, factor, convert, out + rows * factor * outStride, outStride);
    return rows * stride + rest * step;
}

}  // namespace platform::fltk
