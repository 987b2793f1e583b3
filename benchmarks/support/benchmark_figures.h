// Times and the statistics the benchmarks print.
#pragma once

#include <chrono>
#include <vector>

using BenchmarkClock = std::chrono::steady_clock;

double SecondsSince(BenchmarkClock::time_point start);

// The middle value, or the mean of the two middle ones; 0 for none.
double Median(std::vector<double> values);

// 0 for none; every value must be above 0.
double GeometricMean(const std::vector<double>& values);
