// The web window benchmarks: each repetition is a child process of its own (a first
// window means a fresh process), against the service emulator started here. Run inside
// a private desktop session (bench/run-webkit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "child_sample.h"
#include "emulator_process.h"
#include "webkit_goals.h"

namespace {

using parlevo::testing::EmulatorProcess;

constexpr int kRuns = 20;

// Straight redirect: the service knows the user. Shown page: the login page, which
// submits itself 150 ms after it becomes visible.
const nlohmann::json kStraight = {{"facebook_logged_in", true}};
const nlohmann::json kShownPage = {{"auto_submit", true}};

void registerSample(EmulatorProcess& emulator, const std::string& name,
                    const nlohmann::json& scenario, bool worstCase = false) {
  auto* b = benchmark::RegisterBenchmark(
      name.c_str(), [&emulator, name, scenario](benchmark::State& state) {
        for (auto _ : state) {
          emulator.setScenario(scenario);
          double milliseconds = parlevo::bench::runChildSample(name);
          if (milliseconds < 0) {
            state.SkipWithError("the sample failed");
            break;
          }
          state.SetIterationTime(milliseconds / 1e3);
        }
      });
  b->UseManualTime()->Iterations(1)->Repetitions(kRuns)->Unit(benchmark::kMillisecond);
  if (worstCase) {
    b->ComputeStatistics(
        "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--sample") {
    return parlevo::bench::reportSample(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    EmulatorProcess emulator;
    emulator.exportHostSettings();
    for (const char* side : {"parlevo", "webkit"}) {
      registerSample(emulator, std::string("first_window/") + side, kStraight);
      registerSample(emulator, std::string("second_login/") + side, kStraight);
      registerSample(emulator, std::string("shown_page/") + side, kShownPage);
    }
    registerSample(emulator, "login_call/parlevo", kStraight);
    registerSample(emulator, "longest_pump/parlevo", kStraight, true);
    parlevo::bench::WebKitGoals goals;
    benchmark::RunSpecifiedBenchmarks(&goals);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
