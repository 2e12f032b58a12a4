// Nanoseconds per simulation frame, product against reference, at each depth;
// ends with one summary line per depth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "frame_driver.h"

namespace {

template <class Fire>
void BM_Frame(benchmark::State& state) {
    auto fire = std::make_unique<Fire>();
    for (auto _ : state) {
        fire->Frame();
        benchmark::DoNotOptimize(fire->field.FrameBuffer.data());
        benchmark::ClobberMemory();
    }
}

#define FIRE_DEPTH(bits)                                                                   \
    BENCHMARK(BM_Frame<bench::ProductFire<fire::Format##bits>>)->Name("frame" #bits "/product"); \
    BENCHMARK(BM_Frame<bench::ReferenceFire<fire::Format##bits>>)->Name("frame" #bits "/reference");
FIRE_DEPTH(16)
FIRE_DEPTH(24)
FIRE_DEPTH(32)

// Keeps the console report and remembers each benchmark's best repetition for
// the summary: on a shared machine the best is the figure least disturbed by
// the neighbours, for the product and the reference alike.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, no colour codes

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, show the aggregates (mean, median, spread) only.
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = run.run_name.function_name;
                const double ns = run.GetAdjustedRealTime();
                const auto known = nanoseconds_.find(name);
                if (known == nanoseconds_.end() || ns < known->second) nanoseconds_[name] = ns;
            }
    }
    void PrintSummary() const {
        for (const char* depth : {"frame16", "frame24", "frame32"}) {
            const auto product = nanoseconds_.find(std::string(depth) + "/product");
            const auto reference = nanoseconds_.find(std::string(depth) + "/reference");
            if (product == nanoseconds_.end() || reference == nanoseconds_.end()) continue;
            std::printf("%s: %.0f ns, reference %.0f ns, speedup %.1f\n", depth, product->second,
                        reference->second, reference->second / product->second);
        }
    }

private:
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
