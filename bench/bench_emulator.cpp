/*
 * Finds the emulator through the environment and sends it control calls; an unset or empty
 * variable throws before any call is made.
 */
#include "bench_emulator.h"

#include <cstdlib>
#include <stdexcept>

#include "emulator_client.h"

namespace parlevo::bench {

std::string emulatorHost() {
  const char* host = std::getenv("PARLEVO_BENCH_EMULATOR");
  if (host == nullptr || *host == '\0') {
    throw std::runtime_error("PARLEVO_BENCH_EMULATOR is not set: run bench/run-windows");
  }
  return host;
}

std::string emulatorControl(const std::string& method, const std::string& target,
                            const std::string& body) {
  const std::string host = emulatorHost();
  return emulator::control(std::stoi(host.substr(host.rfind(':') + 1)), method, target, body);
}

}  // namespace parlevo::bench
