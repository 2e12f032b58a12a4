// What GetObjectA and SetBitmapBits allow on every backend: how many bytes of
// the surface record, or of the caller's pixels, one call may copy. A backend
// finds its picture, then lets these do the copying, so that a negative size
// or a missing buffer is refused the same way everywhere.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "fire/surface.h"

namespace platform {

// The bytes of one image row, as the contract lays rows out: the row's
// pixels, padded to a multiple of 2 bytes.
inline int32_t RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 15) / 16 * 2; }

// Up to `size` bytes of `record` into `out`; 0 when there is nothing to copy.
inline int32_t CopySurfaceRecord(const fire::BITMAP& record, int32_t size, fire::BITMAP* out) {
    if (!out || size <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(size), sizeof record);
    std::memcpy(out, &record, n);
    return static_cast<int32_t>(n);
}

// How many of `count` bytes fit an image of `capacity` bytes.
inline size_t BitsToCopy(uint32_t count, size_t capacity) { return std::min<size_t>(count, capacity); }

// Up to `count` bytes of `bits` into `image`; 0 when there are no bits.
inline size_t CopyBits(std::span<uint8_t> image, uint32_t count, const void* bits) {
    if (!bits) return 0;
    const size_t n = BitsToCopy(count, image.size());
    std::memcpy(image.data(), bits, n);
    return n;
}

}  // namespace platform
