#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>

namespace parlevo::testing {

// The service emulator as a child process on a free loopback port, for desktop tests.
// Control calls are plain HTTP on loopback.
class EmulatorProcess {
 public:
  // Throws when it does not come up within a few seconds. `addresses` must hold
  // 127.0.0.1, where the control calls go.
  explicit EmulatorProcess(const std::string& addresses = "127.0.0.1,127.0.0.2");
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:PORT"; the emulator also answers on 127.0.0.2.
  std::string host(const std::string& address = "127.0.0.1") const;
  std::string caFile() const { return stateDir_ + "/cert.pem"; }

  // Points the five host settings and the extra trust anchors at this emulator, in
  // this process's environment.
  void exportHostSettings() const;

  void setScenario(const nlohmann::json& scenario);
  void reset();
  // Recorded requests, optionally only those with this path.
  nlohmann::json requests(const std::string& path = "");
  // TLS handshakes that failed since the start or the last reset.
  int refusedHandshakes();

  // The user enters a device login's code on the emulator's page; throws for a code it
  // never gave.
  void enterDeviceCode(const std::string& userCode);

  void stop();

  // A recorded request's body, decoded.
  static std::string body(const nlohmann::json& request);

 private:
  std::string control(const std::string& method, const std::string& target,
                      const std::string& body);

  pid_t pid_ = -1;
  int port_ = 0;
  std::string stateDir_;
};

}  // namespace parlevo::testing
