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

// Keeps the console report and remembers each run's time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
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
