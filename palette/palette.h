// The fixed fire palettes: for each heat value, the bytes of its pixel.
#pragma once
#include <array>
#include <cstdint>

namespace palette {

using Table = std::array<uint8_t, 256>;

// 24- and 32-bit surfaces: one byte per colour channel.
struct Tables24 {
    Table RedTable{};
    Table GreenTable{};
    Table BlueTable{};
};

// 16-bit surfaces: the low and high byte of the little-endian 5-6-5 word.
struct Tables16 {
    Table LowTable{};
    Table HighTable{};
};

void SetColorArrays(Tables24& tables);
void SetColorArrays(Tables16& tables);

}  // namespace palette
