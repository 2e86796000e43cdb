#pragma once
// The console reporter that also keeps each benchmark's time per iteration (in the
// benchmark's own unit), so that main() can compare two sides and print their ratio. Where a
// benchmark is repeated, the fastest repetition ("min" aggregate) is kept. A run that ended
// in an error (SkipWithError) keeps no time, so its comparison has a side missing.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace quorin::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };
    explicit RecordingReporter(Clock clock) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type != Run::RT_Iteration &&
                !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "min"))
                continue;
            const double t =
                m_clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            m_byFunction[run.run_name.function_name] = t;
            m_byName[run.run_name.str()] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the benchmark function `name`, or of the first run whose full name (with its
    // arguments, such as "BM_Receive/4") starts with `name`; 0 when none ran.
    double time(const std::string& name) const {
        if (const auto it = m_byName.find(name); it != m_byName.end()) return it->second;
        for (const auto& [key, value] : m_byName)
            if (key.rfind(name + "/", 0) == 0) return value;
        if (const auto it = m_byFunction.find(name); it != m_byFunction.end()) return it->second;
        return 0;
    }

private:
    Clock m_clock;
    std::map<std::string, double> m_byFunction;
    std::map<std::string, double> m_byName;
};

}  // namespace quorin::bench
