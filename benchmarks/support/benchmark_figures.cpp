/*
 * Measures elapsed time and reduces lists of figures to one number.
 */
#include "benchmark_figures.h"

#include <algorithm>
#include <cmath>

double SecondsSince(BenchmarkClock::time_point start)
{
    return std::chrono::duration<double>(BenchmarkClock::now() - start).count();
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // The list was sorted as a private copy; 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double GeometricMean(const std::vector<double>& values)
{
    double logSum = 0;
    for (const double value : values) {
        // Adding logarithms avoids overflowing a long product: 2 and 8 give exp(ln 16 / 2) = 4.
        logSum += std::log(value);
    }
    return values.empty() ? 0 : std::exp(logSum / static_cast<double>(values.size()));
}
