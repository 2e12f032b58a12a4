// Nanoseconds per simulation frame on each path this processor runs, against
// the reference, at each depth; ends with one summary line per depth and path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median.h"
#include "frame_driver.h"

namespace {

template <class Fire>
void BM_Frame(benchmark::State& state, Fire* fire) {
    for (auto _ : state) {
        fire->Frame();
        benchmark::DoNotOptimize(fire->field.FrameBuffer.data());
        benchmark::ClobberMemory();
    }
}

// frameNN/<path> and frameNN/reference; the fires live as long as the run.
template <class Format>
void Register(const std::string& depth, std::vector<std::shared_ptr<void>>& fires) {
    for (fire::Path p : fire::AvailablePaths()) {
        auto fire = std::make_shared<bench::ProductFire<Format>>(p);
        fires.push_back(fire);
        benchmark::RegisterBenchmark((depth + "/" + fire::PathName(p)).c_str(), BM_Frame<bench::ProductFire<Format>>,
                                     fire.get());
    }
    auto reference = std::make_shared<bench::ReferenceFire<Format>>();
    fires.push_back(reference);
    benchmark::RegisterBenchmark((depth + "/reference").c_str(), BM_Frame<bench::ReferenceFire<Format>>,
                                 reference.get());
}

// Keeps the console report and remembers each benchmark's repetitions for
// the summary, which gives their median: the repetitions are interleaved at
// random, so the product and the reference share the machine's load alike.
class SummaryReporter : public benchmark::ConsoleReporter {
    // A run that failed or was skipped: Benchmark 1.7 (Debian 12) flags an
    // error, 1.8 and later (Debian 13) say why the run was skipped.
    template <class R>
    static bool Failed(const R& run) {
        if constexpr (requires { run.skipped; })
            return static_cast<bool>(run.skipped);
        else
            return run.error_occurred;
    }

public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, no colour codes

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, show the aggregates (mean, median, spread) only.
        std::vector<Run> shown;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !Failed(run)) {
                const std::string name = run.run_name.function_name;
                repetitions_[name].push_back(run.GetAdjustedRealTime());
            }
    }
    void PrintSummary() {
        std::map<std::string, double> nanoseconds;
        for (const auto& [name, times] : repetitions_) nanoseconds[name] = bench::Median(times);
        for (const char* depth : {"frame16", "frame24", "frame32"}) {
            const auto reference = nanoseconds.find(std::string(depth) + "/reference");
            if (reference == nanoseconds.end()) continue;
            for (fire::Path p : fire::AvailablePaths()) {
                const auto product = nanoseconds.find(std::string(depth) + "/" + fire::PathName(p));
                if (product == nanoseconds.end()) continue;
                std::printf("%s %s: %.0f ns, %.1fx the reference (%.0f ns)\n", depth, fire::PathName(p), product->second,
                            reference->second / product->second, reference->second);
            }
        }
    }

private:
    std::map<std::string, std::vector<double>> repetitions_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::shared_ptr<void>> fires;
    Register<fire::Format16>("frame16", fires);
    Register<fire::Format24>("frame24", fires);
    Register<fire::Format32>("frame32", fires);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
