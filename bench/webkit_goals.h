#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace parlevo::bench {

// Console output plus, at the end, the web window figures side by side with
// the goal of each, and the bare web view's where the goal is relative to it. Each
// figure is the median over the runs, with the worst run beside it; the goals are judged
// on the median, printed, never enforced.
class WebKitGoals final : public benchmark::ConsoleReporter {
 public:
  explicit WebKitGoals(bool hostRunsGtk);
  void ReportRuns(const std::vector<Run>& reports) override;
  void Finalize() override;

 private:
  // By "<benchmark name>[/<counter>]:<aggregate>"; the benchmark's own figure is its
  // time in milliseconds.
  std::map<std::string, double> figures_;
  bool hostRunsGtk_;
  int runs_ = 0;
  double figure(const std::string& name, const std::string& aggregate = "median") const;
};

}  // namespace parlevo::bench
