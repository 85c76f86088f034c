#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace parlevo::bench {

// Console output plus, at the end, our time over the plain library's for each pair of
// benchmarks named "<subject>/<input>/parlevo" and "<subject>/<input>/<library>". Uses
// the median when there are repetitions. The targets are printed, never enforced: these
// are measurements, not gates.
class RatioSummary final : public benchmark::ConsoleReporter {
 public:
  // Largest acceptable ratio for each subject.
  explicit RatioSummary(std::map<std::string, double> targets);

  void ReportRuns(const std::vector<Run>& reports) override;
  void Finalize() override;

 private:
  struct Pair {
    double parlevo = 0;
    double library = 0;
    std::string libraryName;
  };

  std::map<std::string, double> targets_;
  std::map<std::string, Pair> pairs_;  // by "<subject>/<input>"
};

}  // namespace parlevo::bench
