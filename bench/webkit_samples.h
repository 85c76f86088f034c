#pragma once

#include <string>

namespace parlevo::bench {

// One measurement, taken in a process of its own against the emulator named by the host
// settings in the environment. Returns milliseconds, or a negative value when the flow
// did not end as it should. Null for an unknown name.
using Sample = double (*)();
Sample findSample(const std::string& name);

}  // namespace parlevo::bench
