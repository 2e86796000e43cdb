#pragma once
// The times a benchmark took, one per run, and their quantiles (min 0, median 0.5, max 1; 0
// for no runs).

#include <algorithm>
#include <vector>

namespace quorin::bench {

struct Figures {
    std::vector<double> ms;
    double at(double q) const {
        if (ms.empty()) return 0;
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
    }
};

}  // namespace quorin::bench
