// stats.h - the summary statistics that the benchmarks print.
#ifndef BENCH_STATS_H
#define BENCH_STATS_H

#include <algorithm>
#include <vector>

namespace bench {

// The value below which the given fraction of the samples lie (nearest rank).
inline double Quantile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double Mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

} // namespace bench

#endif
