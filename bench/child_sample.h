#pragma once

#include <string>

namespace parlevo::bench {

// Runs this program again as `--sample NAME` and returns the milliseconds it reports,
// or a negative value when it failed. The child inherits the environment.
double runChildSample(const std::string& name);

// The child's side: takes the named sample and reports it on standard output. Returns
// the exit status.
int reportSample(const std::string& name);

}  // namespace parlevo::bench
