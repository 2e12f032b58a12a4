// The picture's image in the canvas's RGBA, for the web backend: compiled
// with WebAssembly's SIMD where the build has it, plain elsewhere (the tests
// run both: tests/rgba_test.cpp natively and under node).
#pragma once
#include <cstddef>
#include <cstdint>

#include "fire/cpu.h"
#include "fire/surface.h"

namespace platform::web {

// The image in the canvas's RGBA: 5-6-5 words, or blue, green, red (and an
// unused byte), each channel widened to eight bits, fully opaque. One loop
// for each pixel size; with WebAssembly's SIMD, eight words or four pixels
// of bytes at a time, the rest one by one.
template <int kBits>
inline void PixelsToRgba(const uint8_t* in, int pixels, uint8_t* out) {
    constexpr int kBytes = kBits / 8;
    int p = 0;
#if FIRE_HAVE_SIMD128
    if constexpr (kBits == 16) {
        const v128_t six = wasm_i16x8_splat(63), five = wasm_i16x8_splat(31);
        const v128_t opaque = wasm_i16x8_splat(static_cast<int16_t>(0xFF00));
        for (; p + 8 <= pixels; p += 8) {
            const v128_t w = wasm_v128_load(in + 2 * p);
            const v128_t r = wasm_u16x8_shr(w, 11);
            const v128_t g = wasm_v128_and(wasm_u16x8_shr(w, 5), six);
            const v128_t b = wasm_v128_and(w, five);
            const v128_t r8 = wasm_v128_or(wasm_i16x8_shl(r, 3), wasm_u16x8_shr(r, 2));
            const v128_t g8 = wasm_v128_or(wasm_i16x8_shl(g, 2), wasm_u16x8_shr(g, 4));
            const v128_t b8 = wasm_v128_or(wasm_i16x8_shl(b, 3), wasm_u16x8_shr(b, 2));
            const v128_t rg = wasm_v128_or(r8, wasm_i16x8_shl(g8, 8));  // a pixel's first two bytes
            const v128_t ba = wasm_v128_or(b8, opaque);                 // and its last two
            wasm_v128_store(out + 4 * p, wasm_i16x8_shuffle(rg, ba, 0, 8, 1, 9, 2, 10, 3, 11));
            wasm_v128_store(out + 4 * p + 16, wasm_i16x8_shuffle(rg, ba, 4, 12, 5, 13, 6, 14, 7, 15));
        }
    } else {
        // Four pixels a load (16 bytes read, so at 24 bits it stops six
        // pixels before the end); byte 16 is the opaque alpha.
        const v128_t opaque = wasm_i8x16_splat(static_cast<int8_t>(0xFF));
        constexpr int kRead = kBytes == 3 ? 6 : 4;
        for (; p + kRead <= pixels; p += 4) {
            const v128_t px = wasm_v128_load(in + kBytes * p);
            if constexpr (kBytes == 3)
                wasm_v128_store(out + 4 * p, wasm_i8x16_shuffle(px, opaque, 2, 1, 0, 16, 5, 4, 3, 16, 8, 7, 6, 16,
                                                                11, 10, 9, 16));
            else
                wasm_v128_store(out + 4 * p, wasm_i8x16_shuffle(px, opaque, 2, 1, 0, 16, 6, 5, 4, 16, 10, 9, 8, 16,
                                                                14, 13, 12, 16));
        }
    }
#endif
    for (; p < pixels; ++p) {
        uint8_t* to = out + 4 * p;
        if constexpr (kBits == 16) {
            const unsigned w = in[2 * p] | (in[2 * p + 1] << 8);
            const unsigned r = w >> 11, g = (w >> 5) & 63, b = w & 31;
            to[0] = static_cast<uint8_t>(r << 3 | r >> 2);
            to[1] = static_cast<uint8_t>(g << 2 | g >> 4);
            to[2] = static_cast<uint8_t>(b << 3 | b >> 2);
        } else {
            const uint8_t* px = in + p * kBytes;
            to[0] = px[2];
            to[1] = px[1];
            to[2] = px[0];
        }
        to[3] = 255;
    }
}

inline void PixelsToRgba(const uint8_t* in, int pixels, int bits, uint8_t* out) {
    switch (bits) {
        case 16: PixelsToRgba<16>(in, pixels, out); break;
        case 24: PixelsToRgba<24>(in, pixels, out); break;
        case 32: PixelsToRgba<32>(in, pixels, out); break;
        default: break;  // no picture has another depth
    }
}

// A whole image, its rows bmWidthBytes apart, into rows of width x 4 bytes:
// for the fire's 100 pixels that is no padding, and the image goes in one
// pass; padded rows go one by one.
inline void ImageToRgba(const uint8_t* image, const fire::BITMAP& record, uint8_t* out) {
    const int bits = record.bmBitsPixel, width = record.bmWidth, height = record.bmHeight;
    const auto stride = static_cast<size_t>(record.bmWidthBytes);
    if (stride == static_cast<size_t>(width * (bits / 8))) {
        PixelsToRgba(image, width * height, bits, out);
        return;
    }
    for (int row = 0; row < height; ++row)
        PixelsToRgba(image + static_cast<size_t>(row) * stride, width, bits,
                     out + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
}

}  // namespace platform::web
