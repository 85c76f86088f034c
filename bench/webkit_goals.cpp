#include "webkit_goals.h"

#include <unistd.h>

#include <cstdio>

namespace parlevo::bench {

namespace {

constexpr double kFirstWindowRatio = 1.1;
constexpr double kSecondLoginMargin = 5;  // ms
constexpr double kFrame = 16;             // ms

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

WebKitGoals::WebKitGoals()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void WebKitGoals::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const auto& run : reports) {
    if (run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
    double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    figures_[run.run_name.function_name + ":" + run.aggregate_name] = ms;
  }
}

double WebKitGoals::figure(const std::string& name, const std::string& aggregate) const {
  auto found = figures_.find(name + ":" + aggregate);
  return found == figures_.end() ? -1 : found->second;
}

void WebKitGoals::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  std::fprintf(out, "\n%-44s %10s %12s   %s\n", "web window (ms)", "parlevo", "WebKit floor",
               "goal");
  auto row = [&](const char* label, double ours, double floor, const std::string& goal) {
    if (ours < 0) return;
    std::fprintf(out, "%-44s %10.1f ", label, ours);
    if (floor >= 0) {
      std::fprintf(out, "%12.1f", floor);
    } else {
      std::fprintf(out, "%12s", "-");
    }
    std::fprintf(out, "   %s\n", goal.c_str());
  };
  char goal[96];

  double first = figure("first_window/parlevo", "median");
  double firstFloor = figure("first_window/webkit", "median");
  std::snprintf(goal, sizeof goal, "<= %.2fx floor: %.3fx %s", kFirstWindowRatio,
                first / firstFloor, verdict(first <= kFirstWindowRatio * firstFloor));
  row("first window, straight redirect (median)", first, firstFloor, firstFloor > 0 ? goal : "");

  double second = figure("second_login/parlevo", "median");
  double secondFloor = figure("second_login/webkit", "median");
  std::snprintf(goal, sizeof goal, "<= floor + %.0f ms: %+.1f ms %s", kSecondLoginMargin,
                second - secondFloor, verdict(second <= secondFloor + kSecondLoginMargin));
  row("second login, same window (median)", second, secondFloor, secondFloor > 0 ? goal : "");

  double pumpMedian = figure("longest_pump/parlevo", "median");
  double pumpMax = figure("longest_pump/parlevo", "max");
  std::snprintf(goal, sizeof goal, "< %.0f ms: %s", kFrame, verdict(pumpMedian < kFrame));
  row("longest _parlevoPump at 60 Hz (median)", pumpMedian, -1, goal);
  std::snprintf(goal, sizeof goal, "< %.0f ms: %s", kFrame, verdict(pumpMax < kFrame));
  row("longest _parlevoPump at 60 Hz (worst run)", pumpMax, -1, goal);

  row("_facebookLogin call, first window (median)", figure("login_call/parlevo", "median"), -1,
      "(informative: the frame that opens the window)");
  row("login page shown after hidden load (median)", figure("shown_page/parlevo", "median"),
      figure("shown_page/webkit", "median"), "(informative: 150 ms auto-submit, cold shaders)");
  std::fflush(out);
}

}  // namespace parlevo::bench
