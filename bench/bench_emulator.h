#pragma once

#include <string>

namespace parlevo::bench {

// "host:port" of the emulator the run started (PARLEVO_BENCH_EMULATOR), and its control
// calls, plain HTTP on 127.0.0.1 at its port. Throws when the call fails.
std::string emulatorHost();
std::string emulatorControl(const std::string& method, const std::string& target,
                            const std::string& body = "");

}  // namespace parlevo::bench
