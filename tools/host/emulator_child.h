// The service emulator as a child process of the demo host, on a free loopback port.
#pragma once

#include <sys/types.h>

#include <string>

namespace parlevo::host {

// Main thread only. The child ends with the host even when the host is killed.
class EmulatorChild {
 public:
  // Keeps its certificate in stateDir, so later runs trust the same one. Throws when
  // the emulator does not come up within a few seconds.
  EmulatorChild(const std::string& script, const std::string& stateDir);
  ~EmulatorChild();
  EmulatorChild(const EmulatorChild&) = delete;
  EmulatorChild& operator=(const EmulatorChild&) = delete;

  // "127.0.0.1:PORT"
  std::string host() const;
  std::string caFile() const { return stateDir_ + "/cert.pem"; }

  // One plain HTTP call of the control API; the answer's body. Throws unless 200.
  std::string control(const std::string& method, const std::string& target,
                      const std::string& body = "") const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string stateDir_;
};

}  // namespace parlevo::host
