// The web window benchmarks: each repetition is a child process of its own (a first
// window means a fresh process), against the service emulator started here. Run inside
// a private desktop session (bench/run-webkit). With --host-runs-gtk every sample's
// process starts GTK before it loads the plug-in: the plug-in's main-thread mode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "child_sample.h"
#include "emulator_process.h"
#include "webkit_goals.h"
#include "webkit_samples.h"

namespace {

using parlevo::testing::EmulatorProcess;

constexpr int kRuns = 20;
// The samples that wait seconds on purpose.
constexpr int kSlowRuns = 10;

// Straight redirect: the service knows the user.
const nlohmann::json kStraight = {{"facebook_logged_in", true}};
// Windows that need the user: the login, dialog, Twitter and intent pages submit
// themselves 150 ms after they become visible. Twitter's callback is on the emulator's
// second address, away from the API host.
const nlohmann::json kShownPages = {{"auto_submit", true}};

void registerSample(EmulatorProcess& emulator, const std::string& name,
                    const nlohmann::json& scenario, int runs = kRuns) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(),
                                         [&emulator, name, scenario](benchmark::State& state) {
                                           for (auto _ : state) {
                                             emulator.setScenario(scenario);
                                             auto figures = parlevo::bench::runChildSample(name);
                                             if (!figures) {
                                               state.SkipWithError("the sample failed");
                                               break;
                                             }
                                             state.SetIterationTime(figures->at("time") / 1e3);
                                             for (const auto& [key, value] : *figures) {
                                               if (key != "time") state.counters[key] = value;
                                             }
                                           }
                                         });
  if (const char* fewer = std::getenv("PARLEVO_BENCH_RUNS"))
    runs = std::min(runs, std::atoi(fewer));
  b->UseManualTime()->Iterations(1)->Repetitions(runs)->Unit(benchmark::kMillisecond);
  b->ComputeStatistics(
      "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
  b->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--sample") {
    return parlevo::bench::reportSample(argv[2]);
  }
  bool hostRunsGtk = false;
  if (argc > 1 && std::string(argv[1]) == "--host-runs-gtk") {
    hostRunsGtk = true;
    setenv(parlevo::bench::kHostRunsGtk, "1", 1);
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    EmulatorProcess emulator;
    emulator.exportHostSettings();
    for (const char* side : {"parlevo", "webkit"}) {
      registerSample(emulator, std::string("first_login/") + side, kStraight);
      registerSample(emulator, std::string("second_login/") + side, kStraight);
    }
    for (const char* first : {"login_first", "dialog_first", "twitter_first"}) {
      registerSample(emulator, std::string("fresh_calls/") + first, kShownPages);
    }
    registerSample(emulator, "no_pumps_4s/parlevo", kShownPages, kSlowRuns);
    // Prewarm is the UI thread's.
    if (!hostRunsGtk) registerSample(emulator, "prewarm_memory/parlevo", kStraight, kSlowRuns);
    parlevo::bench::WebKitGoals goals(hostRunsGtk);
    benchmark::RunSpecifiedBenchmarks(&goals);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
