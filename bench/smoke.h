#pragma once
// Smoke mode of the benchmarks (QUORIN_BENCH_SMOKE=1, which the test suite sets): the same
// program at tiny sizes and for a moment, so that a benchmark which no longer runs fails the
// suite. A smoke run still checks its own results (the answers it reads, counters, rows on
// screen) and that every figure it compares is there and makes sense (finite, above zero),
// but applies no budget: times taken this briefly on a shared machine say nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace quorin::bench {

inline bool smoke() {
    const char* v = std::getenv("QUORIN_BENCH_SMOKE");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The full size, or the tiny one in a smoke run.
template <typename T>
T sized(T full, T tiny) {
    return smoke() ? tiny : full;
}

// A benchmark's own MinTime() and Repetitions() override the command line, so they go
// through these.
inline double minTime(double seconds) {
    return smoke() ? 0.01 : seconds;
}
inline int repetitions(int n) {
    return smoke() ? 1 : n;
}

// benchmark::Initialize, with a short minimum time in a smoke run (flags given still win).
inline void initialize(int* argc, char** argv) {
    std::vector<char*> args(argv, argv + *argc);
    static char shortRuns[] = "--benchmark_min_time=0.01";
    if (smoke() && !args.empty()) args.insert(args.begin() + 1, shortRuns);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    // What Initialize left (the program name and arguments it does not know) goes back.
    if (count > *argc) count = *argc;
    for (int i = 0; i < count; ++i) argv[i] = args[static_cast<std::size_t>(i)];
    *argc = count;
}

inline bool sane(double figure) {
    return std::isfinite(figure) && figure > 0;
}

// Whether a comparison passes: in a full run its budget decides; in a smoke run, that each of
// its figures is there and sane (reported on stderr when one is not).
inline bool passes(const char* what, std::initializer_list<double> figures, bool withinBudget) {
    if (!smoke()) return withinBudget;
    bool ok = true;
    for (double f : figures) ok = ok && sane(f);
    if (!ok) std::fprintf(stderr, "smoke run: %s: a figure is missing or not above zero\n", what);
    return ok;
}

// The verdict printed after a budget.
inline const char* verdict(bool withinBudget) {
    if (withinBudget) return "within budget";
    return smoke() ? "over budget (not applied in a smoke run)" : "OVER BUDGET";
}

}  // namespace quorin::bench
