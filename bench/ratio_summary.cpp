/*
 * Prints the usual console table, keeps one time for each side of a pair, and ends with the ratio
 * of the two. ReportRuns fills the pairs as results come in, keyed by the name up to its last
 * slash; Finalize divides them once the runs are over.
 */
#include "ratio_summary.h"

#include <unistd.h>

#include <cstdio>

namespace parlevo::bench {

namespace {

constexpr const char* kOurs = "parlevo";

// Without repetitions the iteration run itself counts; with them only the median does, so single
// repetitions, means and deviations never overwrite it.
bool isSummaryRun(const benchmark::BenchmarkReporter::Run& run) {
  if (run.error_occurred) return false;
  if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration) {
    return run.repetitions <= 1;
  }
  return run.aggregate_name == "median";
}

}  // namespace

RatioSummary::RatioSummary(std::map<std::string, double> targets)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      targets_(std::move(targets)) {}

void RatioSummary::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const auto& run : reports) {
    if (!isSummaryRun(run)) continue;
    const std::string& name = run.run_name.function_name;
    auto slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    std::string key = name.substr(0, slash);
    std::string side = name.substr(slash + 1);
    // Both sides are brought to seconds, so their units may differ: 250 ms / 1000 = 0.25.
    double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    Pair& pair = pairs_[key];
    if (side == kOurs) {
      pair.parlevo = seconds;
    } else {
      pair.library = seconds;
      pair.libraryName = side;
    }
  }
}

void RatioSummary::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fprintf(out, "\nparlevo time / plain library time (median real time)\n");
  for (const auto& [key, pair] : pairs_) {
    // 0 means that side reported nothing, for instance because it failed or was filtered out.
    if (pair.parlevo == 0 || pair.library == 0) continue;
    double ratio = pair.parlevo / pair.library;
    // "upload/20MiB" looks up the target of "upload".
    auto target = targets_.find(key.substr(0, key.find('/')));
    std::fprintf(out, "  %-32s vs %-12s %6.3fx", key.c_str(), pair.libraryName.c_str(), ratio);
    if (target != targets_.end()) {
      std::fprintf(out, "  target <= %.2fx: %s", target->second,
                   ratio <= target->second ? "met" : "MISSED");
    }
    std::fprintf(out, "\n");
  }
  std::fflush(out);
}

}  // namespace parlevo::bench
