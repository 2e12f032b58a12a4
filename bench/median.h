// The figure a benchmark reports from its rounds: their median. The rounds
// alternate between what is compared, so that the machine's load falls on
// each alike; the median is a typical round's figure, which neither a lucky
// round nor a disturbed one moves.
#pragma once
#include <algorithm>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
