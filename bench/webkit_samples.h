#pragma once

#include <string>

#include "child_sample.h"

namespace parlevo::bench {

// One measurement, taken in a process of its own against the emulator named by the host
// settings in the environment. Returns no figures when the flow did not end as it
// should. Null for an unknown name.
using Sample = Figures (*)();
Sample findSample(const std::string& name);

// Set in the environment, so that the samples' processes start GTK before they load the
// plug-in, as a host that runs GTK itself does: the plug-in's main-thread mode.
constexpr const char* kHostRunsGtk = "PARLEVO_BENCH_HOST_RUNS_GTK";

}  // namespace parlevo::bench
