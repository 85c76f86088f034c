#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace parlevo::bench {

// Console output plus, at the end, the web window figures side by side with the goals of
// each: the first window against the bare web view's floor (a ratio), the second login
// against the floor (a margin), the longest pump against a frame (a limit). Uses the
// "median" aggregate, and "max" where the goal is about the worst case. The goals are
// printed, never enforced.
class WebKitGoals final : public benchmark::ConsoleReporter {
 public:
  WebKitGoals();
  void ReportRuns(const std::vector<Run>& reports) override;
  void Finalize() override;

 private:
  // Milliseconds by "<benchmark name>:<aggregate>".
  std::map<std::string, double> figures_;
  double figure(const std::string& name, const std::string& aggregate) const;
};

}  // namespace parlevo::bench
