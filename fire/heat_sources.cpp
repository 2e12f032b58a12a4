/*
 * Hands the cooling map and its scratch to the sweep.
 */
#include "fire/heat_sources.h"

#include "fire/passes.h"

namespace fire::detail {

void BlurAndScroll(Cells& cool, Cells& scratch, Path path) { Sweep(path, cool.data(), scratch.data()); }

}  // namespace fire::detail
