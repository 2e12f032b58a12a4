#include "platform/random.h"

#include <bit>

namespace platform {

void Generator::Reseed(float seed) {
    // Fold the seed's bits into the state and stir: equal seeds in a row still
    // move the state on, so no draw sequence is ever replayed by a reseed.
    const uint64_t bits = std::bit_cast<uint32_t>(seed);
    state_ = Mix(state_ ^ (bits * 0xd6e8feb86659fd93ULL));
}

}  // namespace platform
