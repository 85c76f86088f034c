#include <benchmark/benchmark.h>

#include "ratio_summary.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // URL encoding must be at least as fast as curl; our other layers may cost 20% more.
  parlevo::bench::RatioSummary summary(
      {{"url_encode", 1.0}, {"json_write", 1.2}, {"json_read", 1.2}, {"main_queue", 1.2}});
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  return 0;
}
