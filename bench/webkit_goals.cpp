/*
 * Collects the aggregates of the web window benchmarks and prints them as a table of our figures,
 * the bare engine's and a verdict on each goal. ReportRuns files every aggregate under a text key;
 * Finalize builds the same keys to find them again, so a benchmark or counter renamed elsewhere
 * must be renamed here too. An absent figure reads as -1 and drops its row or section, which lets
 * a filtered run still print the rest.
 */
#include "webkit_goals.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace parlevo::bench {

namespace {

// The call, init and pump limits are compared with <, the two login limits with <=.
constexpr double kCall = 1;                // ms, every exported call but _facebookInit
constexpr double kCallStretch = 0.2;       // ms
constexpr double kLaterInit = 2;           // ms
constexpr double kFirstInit = 20;          // ms, prewarm on, nothing in the keyring
constexpr double kPump = 1;                // ms
constexpr double kFirstLoginRatio = 0.25;  // of the bare engine's cold run
constexpr double kSecondLoginMargin = 3;   // ms over the bare engine's second load

const char* verdict(bool met) {
  return met ? "met" : "MISSED";
}

// The exports other than the three that open the first window.
constexpr const char* kOtherCalls[] = {
    "_parlevoPump",
    "UnitySendMessage",
    "_facebookGetAccessToken",
    "_sharingFetchAccountsWithAccountType",
    "_sharingPerformRequestWithAccount",
    "_sharingSharingArrayFromItems",
    "_sharingCanShareItems",
    "_sharingShareItems",
    "_twitterShowWebIntent",
    "_twitterPostImage",
};

}  // namespace

WebKitGoals::WebKitGoals(bool hostRunsGtk)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      hostRunsGtk_(hostRunsGtk) {}

void WebKitGoals::ReportRuns(const std::vector<Run>& reports) {
  ConsoleReporter::ReportRuns(reports);
  for (const auto& run : reports) {
    // Single repetitions are skipped. The library makes no aggregates from fewer than two good
    // repetitions, so such a benchmark leaves no figures.
    if (run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
    const std::string name = run.run_name.function_name;
    // Dividing by the multiplier gives seconds and 1e3 gives milliseconds, whatever the
    // benchmark's unit: 1500 us becomes 0.0015 s, then 1.5.
    double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    figures_[name + ":" + run.aggregate_name] = ms;
    for (const auto& [key, counter] : run.counters) {
      // Counters are stored as they come, without conversion, under keys such as
      // "no_pumps_4s/parlevo/shown_ms:median".
      figures_[name + "/" + key + ":" + run.aggregate_name] = counter.value;
    }
    runs_ = static_cast<int>(run.repetitions);
  }
}

double WebKitGoals::figure(const std::string& name, const std::string& aggregate) const {
  // A measured time is not negative, so -1 can stand for "absent". The shown_ms counter uses -1 as
  // a real value, so the code that reads it first checks another figure of the same benchmark.
  auto found = figures_.find(name + ":" + aggregate);
  return found == figures_.end() ? -1 : found->second;
}

void WebKitGoals::Finalize() {
  ConsoleReporter::Finalize();
  std::FILE* out = stdout;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::fprintf(out,
               "\n%s mode: median of %d fresh processes, each with an application name of "
               "its own and so nothing in the keyring (10 for the 4 s gap and prewarm), worst "
               "run in brackets; load %.1f %.1f %.1f\n",
               hostRunsGtk_ ? "main-thread (the host started GTK)" : "UI-thread", runs_, load[0],
               load[1], load[2]);
  if (hostRunsGtk_) {
    std::fprintf(out,
                 "the goals are the UI thread's; here GTK and WebKit run in the game's own "
                 "calls and pumps, so the window calls and the pump cannot meet them\n");
  }
  std::fprintf(out, "%-52s %18s %10s   %s\n", "figure (ms)", "parlevo", "bare", "goal");
  // Prints one line, or none when the median is absent. A median of 10.5 with a maximum of 14
  // shows as "10.50 (14.00)"; a negative `bare` shows as "-".
  auto row = [&](const std::string& label, const std::string& name, double bare,
                 const std::string& goal) {
    double median = figure(name);
    if (median < 0) return;
    char ours[40];
    std::snprintf(ours, sizeof ours, "%.2f (%.2f)", median, figure(name, "max"));
    char floor[16] = "-";
    if (bare >= 0) std::snprintf(floor, sizeof floor, "%.1f", bare);
    std::fprintf(out, "%-52s %18s %10s   %s\n", label.c_str(), ours, floor, goal.c_str());
  };
  // An absent figure (-1) would count as met here. That verdict is not printed as long as the row
  // is given the same name, since the row is then dropped.
  auto under = [&](const std::string& name, double limit) {
    char text[64];
    std::snprintf(text, sizeof text, "< %g ms: %s", limit, verdict(figure(name) < limit));
    return std::string(text);
  };
  // The calls that are only a queue push: the goal and its stretch.
  auto pushGoal = [&](const std::string& name) {
    // Both limits are judged on the same median: 0.5 ms meets the goal of 1 and misses the stretch
    // of 0.2.
    char text[96];
    std::snprintf(text, sizeof text, "< %g ms: %s (stretch < %g ms: %s)", kCall,
                  verdict(figure(name) < kCall), kCallStretch,
                  verdict(figure(name) < kCallStretch));
    return std::string(text);
  };

  // Each "fresh_calls" benchmark reports its calls as counters, so the prefix plus an export's
  // name is a figure's key. The window calls are read from two scenarios, one where the call opens
  // the first window and one where other windows came before it.
  const std::string loginFirst = "fresh_calls/login_first/";
  std::fprintf(out, "every exported call, fresh process:\n");
  row("  _facebookLogin, first window of the process", loginFirst + "_facebookLogin", -1,
      pushGoal(loginFirst + "_facebookLogin"));
  row("  _facebookShowDialog, first window", "fresh_calls/dialog_first/_facebookShowDialog", -1,
      pushGoal("fresh_calls/dialog_first/_facebookShowDialog"));
  row("  _twitterLogin, first window", "fresh_calls/twitter_first/_twitterLogin", -1,
      pushGoal("fresh_calls/twitter_first/_twitterLogin"));
  row("  _facebookLogin, after a dialog and a Twitter login",
      "fresh_calls/dialog_first/_facebookLogin", -1,
      pushGoal("fresh_calls/dialog_first/_facebookLogin"));
  row("  _facebookShowDialog, after a login", loginFirst + "_facebookShowDialog", -1,
      pushGoal(loginFirst + "_facebookShowDialog"));
  row("  _twitterLogin, after a login and a dialog", loginFirst + "_twitterLogin", -1,
      pushGoal(loginFirst + "_twitterLogin"));
  for (const char* call : kOtherCalls) {
    row(std::string("  ") + call, loginFirst + call, -1, pushGoal(loginFirst + call));
  }

  row("_facebookInit, first call of a process", loginFirst + "_facebookInit", -1,
      under(loginFirst + "_facebookInit", kFirstInit));
  row("_facebookInit, median of 50 later calls", loginFirst + "_facebookInit_later", -1,
      under(loginFirst + "_facebookInit_later", kLaterInit));

  double pump = figure(loginFirst + "longest_pump");
  char goal[128];
  // The test for 0 or more keeps an absent figure from counting as met.
  std::snprintf(goal, sizeof goal, "< %g ms: %s", kPump, verdict(pump >= 0 && pump < kPump));
  row("longest _parlevoPump at 60 Hz, init to login outcome", loginFirst + "longest_pump", -1,
      goal);

  const std::string gap = "no_pumps_4s/parlevo";
  // Checks the benchmark's own time, because -1 in shown_ms can also mean the window never showed.
  if (figure(gap) >= 0) {
    double shownMedian = figure(gap + "/shown_ms");
    double shownWorst = figure(gap + "/shown_ms", "max");
    double shownBest = figure(gap + "/shown_ms", "min");
    std::fprintf(out, "login while the game does not pump for 4 s:\n");
    // The minimum is 0 or more only if every run showed the window; the maximum is, if at least
    // one did. Runs of -1 and 300 give "MISSED in some runs".
    std::snprintf(goal, sizeof goal, "shows during the gap: %s",
                  shownBest >= 0    ? "met, every run"
                  : shownWorst >= 0 ? "MISSED in some runs"
                                    : "MISSED, never");
    // Printed without the row helper, which would drop a median of -1, here a result worth
    // showing.
    std::fprintf(out, "%-52s %18s %10s   %s\n", "  on screen after the call (-1: not in 4 s)",
                 (std::to_string(static_cast<int>(shownMedian)) + " (" +
                  std::to_string(static_cast<int>(shownWorst)) + ")")
                     .c_str(),
                 "-", goal);
    // The median must be exactly 1. With an even number of runs it is the mean of the middle two,
    // so 1 and 2 give 1.5 and a miss.
    double pumpIndex = figure(gap + "/outcome_pump");
    std::snprintf(goal, sizeof goal, "at the next pump: %s", verdict(pumpIndex == 1));
    row("  outcome at pump number (median, worst)", gap + "/outcome_pump", -1, goal);
    row("  outcome after the gap's end", gap, -1, "");
  }

  double first = figure("first_login/parlevo");
  double firstBare = figure("first_login/webkit");
  // Guards the division and skips the row when the bare run is absent. 300 ms against 1500 ms is
  // 0.20x, within 0.25x.
  if (firstBare > 0) {
    double ratio = first / firstBare;
    std::snprintf(goal, sizeof goal, "<= %.2fx bare cold run: %.2fx %s", kFirstLoginRatio, ratio,
                  verdict(ratio <= kFirstLoginRatio));
    row("first login after 2 s of frames, call to token", "first_login/parlevo", firstBare, goal);
  }
  double second = figure("second_login/parlevo");
  double secondBare = figure("second_login/webkit");
  if (secondBare > 0) {
    // The printed difference keeps its sign: 52 ms against a bare 50 ms shows "+2.0 ms met", as
    // the limit is 53.
    std::snprintf(goal, sizeof goal, "<= bare second load + %.0f ms: %+.1f ms %s",
                  kSecondLoginMargin, second - secondBare,
                  verdict(second <= secondBare + kSecondLoginMargin));
    row("second login, other permissions", "second_login/parlevo", secondBare, goal);
  }

  const std::string memory = "prewarm_memory/parlevo/";
  // The benchmark is registered only when the host does not run GTK, so this section is left out
  // in main-thread mode. The values are MiB, which the row helper prints like any other number.
  if (figure(memory + "web_MiB") >= 0) {
    std::fprintf(out, "prewarm's memory once it is done (PSS, MiB):\n");
    row("  web process", memory + "web_MiB", -1, "(for the docs)");
    row("  network process", memory + "network_MiB", -1, "(for the docs)");
    row("  other processes it started", memory + "other_MiB", -1, "");
    row("  the host's own rise since before _facebookInit", memory + "host_rise_MiB", -1, "");
  }
  std::fflush(out);
}

}  // namespace parlevo::bench
