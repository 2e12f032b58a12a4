// The vector passes, written once over one instruction set's operations.
// Included once for each set, inside its target region and a namespace of its
// own, after `using Ops = simd::<Set>;` (fire/simd.h, fire/passes_<set>.cpp):
// so it has no include guard, and defines everything inline for that set.
// Needs fire/passes.h.

using V = Ops::V;

// The mean of four bytes rounded half to even, on every lane and without
// widening. The byte average rounds up: u = avg(a, b) and v = avg(c, d) drop
// the low bits A of a ^ b and C of c ^ d, and w = avg(u, v) drops the low bit
// E of u ^ v, so that 4w = sum + e with e = A + C + 2E (0..4). The quarter
// rounded half to even is one less than w when e is 3 or 4, and when e is 2
// and w is odd (W): E & (A | C | W) | (A & C & W). All of it lives in the
// lanes' low bits, so the whole bytes are combined and masked once.
inline V QuarterRoundedEven(V a, V b, V c, V d) {
    const V x = Ops::Xor(a, b);
    const V y = Ops::Xor(c, d);
    const V u = Ops::AverageUp(a, b);
    const V v = Ops::AverageUp(c, d);
    const V z = Ops::Xor(u, v);
    const V w = Ops::AverageUp(u, v);
    // E set: e is 2 to 4, one less unless A, C and W are all clear.
    const V throughE = Ops::And(z, Ops::Or(Ops::Or(x, y), w));
    // E clear: e is A + C, one less only for 2 on an odd w.
    const V throughAC = Ops::And(w, Ops::And(x, y));
    const V less = Ops::And(Ops::Or(throughE, throughAC), Ops::Splat(1));
    return Ops::Sub(w, less);
}

// The rounded mean of the four cells at offsets a, b, c, d from p, on every lane.
inline V FourCellMean(const uint8_t* p, int a, int b, int c, int d) {
    return QuarterRoundedEven(Ops::LoadHeld(p + a), Ops::LoadHeld(p + b), Ops::LoadHeld(p + c),
                              Ops::LoadHeld(p + d));
}

// One vector of the frame step from target cell t: the new heats, then their
// pixels, which `pixels.Put(heats, out)` lays into the frame.
template <class Format, class Pixels>
[[gnu::always_inline]] inline void StepLanes(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const Pixels& pixels,
                      uint8_t* frame, int t) {
    const V mean = FourCellMean(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
    const V heat = Ops::SubSaturated(mean, Ops::Load(cool + t + kRowLength));
    Ops::Store(dst + t, heat);
    pixels.Put(heat, frame + t * Format::kStepBytes);
}

// Heat and pixels together, a vector of cells at a time: the vector unit
// computes the heat while the pixels' lookups and stores keep the load and
// store ports busy. `pixels` is taken by value, a local of the loop, so that
// what it holds stays in registers (through a reference the WebAssembly
// build loaded it from memory for every vector).
template <class Format, class Pixels>
inline void FusedStep(const uint8_t* src, uint8_t* dst, const uint8_t* cool, Pixels pixels, uint8_t* frame) {
    for (int t = 0; t + Ops::kLanes <= kStepCells; t += Ops::kLanes)
        StepLanes<Format>(src, dst, cool, pixels, frame, t);
    // The last vector again, ending on the last cell: each result depends on
    // the source buffer alone, so recomputing a few cells gives the same bytes.
    StepLanes<Format>(src, dst, cool, pixels, frame, kStepCells - Ops::kLanes);
}

// Both passes of the cooling map in one sweep, in place: the blurred cell i
// goes to CoolScratch[i] and straight on to CoolMap[i - 100]. Sweeping
// upwards, no later cell reads CoolMap[i - 100] again (the lowest it reads is
// i + kLanes - 100), so the map can be overwritten behind the sweep.
inline void BlurAndScroll(uint8_t* cool, uint8_t* scratch) {
    int i = kBlurBegin;
    for (; i + Ops::kLanes <= kBlurEnd; i += Ops::kLanes) {
        const V blurred = FourCellMean(cool + i, 1, -1, kRowLength, -kRowLength);
        Ops::Store(scratch + i, blurred);
        Ops::Store(cool + i - kRowLength, blurred);
    }
    FinishSweep(cool, scratch, i);
}
