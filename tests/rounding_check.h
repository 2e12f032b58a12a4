// The vector rounding of fire/pass_bodies.h against the table of every sum,
// on all 2^32 inputs: a, b and c in every lane alike, a vector of values of
// the fourth byte at a time. Included once for each instruction set, as the
// bodies are, right after them (so it has no include guard).

// The first a for which some input rounds wrong; 256 when none does.
inline uint32_t FirstWrongA(const uint8_t* quarters) {
    alignas(64) uint8_t ds[256];
    for (int d = 0; d < 256; ++d) ds[d] = static_cast<uint8_t>(d);
    for (uint32_t a = 0; a < 256; ++a) {
        const V va = Ops::Splat(static_cast<uint8_t>(a));
        for (uint32_t b = 0; b < 256; ++b) {
            const V vb = Ops::Splat(static_cast<uint8_t>(b));
            V differ = Ops::Splat(0);
            for (uint32_t c = 0; c < 256; ++c) {
                const V vc = Ops::Splat(static_cast<uint8_t>(c));
                for (uint32_t d = 0; d < 256; d += Ops::kLanes) {
                    const V got = QuarterRoundedEven(va, vb, vc, Ops::Load(ds + d));
                    differ = Ops::Or(differ, Ops::Xor(got, Ops::Load(quarters + a + b + c + d)));
                }
            }
            if (!Ops::AllZero(differ)) return a;
        }
    }
    return 256;
}
