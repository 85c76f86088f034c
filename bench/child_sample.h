#pragma once

#include <map>
#include <optional>
#include <string>

namespace parlevo::bench {

// What one sample measured, by name: "time" is the figure the benchmark reports as its
// time, the others become its counters. Milliseconds unless the name says otherwise.
using Figures = std::map<std::string, double>;

// Runs this program again as `--sample NAME` and returns the figures it reports, or
// nothing when it failed. The child inherits the environment.
std::optional<Figures> runChildSample(const std::string& name);

// The child's side: takes the named sample and reports its figures on standard output.
// Returns the exit status.
int reportSample(const std::string& name);

}  // namespace parlevo::bench
