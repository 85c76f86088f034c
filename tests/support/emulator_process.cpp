/*
 * Runs the Python emulator as a child process and talks to it over its control addresses. The
 * constructor makes a temporary folder, starts the child there and waits for the port it writes to
 * a file; from then on the port is part of each address given out. Tests set a scenario, drive the
 * plug-in, then read back the recorded requests as JSON. Stopping ends the child and deletes the
 * folder, certificate included.
 */
#include "emulator_process.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "emulator_client.h"

namespace parlevo::testing {

EmulatorProcess::EmulatorProcess(const std::string& addresses) {
  char folder[] = "/tmp/parlevo-emulator.XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
  stateDir_ = folder;
  std::string portFile = stateDir_ + "/port";
  pid_ = fork();
  if (pid_ == 0) {
    execl("/usr/bin/python3", "python3", PARLEVO_SOURCE_DIR "/tools/emulator/emulator.py", "--port",
          "0", "--addresses", addresses.c_str(), "--state-dir", stateDir_.c_str(), "--port-file",
          portFile.c_str(), "--quiet", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers copied from
    // the parent.
    _exit(127);
  }
  port_ = emulator::awaitPort(portFile, pid_, std::chrono::seconds(15));
  if (port_ > 0) return;
  // A constructor that throws gets no destructor call, so the child and its folder are cleared up
  // here.
  stop();
  throw std::runtime_error("the emulator did not start");
}

EmulatorProcess::~EmulatorProcess() {
  stop();
}

// Can be called again, as when a test stops the emulator and the destructor follows: the reset pid
// and the emptied folder name make the second call do nothing. The child is waited for before its
// folder is removed.
void EmulatorProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!stateDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(stateDir_, ignored);
    stateDir_.clear();
  }
}

std::string EmulatorProcess::host(const std::string& address) const {
  return address + ":" + std::to_string(port_);
}

void EmulatorProcess::exportHostSettings() const {
  std::string h = host();
  for (const char* name : {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST",
                           "PARLEVO_TWITTER_API_HOST", "PARLEVO_TWITTER_WEB_HOST"}) {
    setenv(name, h.c_str(), 1);
  }
  // A cookie domain has no port, so this one is the bare address, unlike the hosts above.
  setenv("PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.1", 1);
  setenv("PARLEVO_EXTRA_CA_FILE", caFile().c_str(), 1);
}

void EmulatorProcess::setScenario(const nlohmann::json& scenario) {
  control("POST", "/_emulator/scenario", scenario.dump());
}

void EmulatorProcess::reset() {
  control("POST", "/_emulator/reset", "");
}

nlohmann::json EmulatorProcess::requests(const std::string& path) {
  // The path goes into the query unescaped, as in ?path=/dialog/feed, so it must hold nothing that
  // needs escaping.
  return nlohmann::json::parse(
      control("GET", "/_emulator/requests" + (path.empty() ? "" : "?path=" + path), ""));
}

int EmulatorProcess::refusedHandshakes() {
  return nlohmann::json::parse(control("GET", "/_emulator/refused_handshakes", ""))
      .at("count")
      .get<int>();
}

void EmulatorProcess::enterDeviceCode(const std::string& userCode) {
  // The emulator's user codes are letters and digits: the form needs no escaping.
  control("POST", "/device", "user_code=" + userCode);
}

std::string EmulatorProcess::control(const std::string& method, const std::string& target,
                                     const std::string& body) {
  return emulator::control(port_, method, target, body);
}

std::string EmulatorProcess::body(const nlohmann::json& request) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(request.value("body_b64", "").c_str(), &size);
  // The decoded size is used because a body, such as an image upload, may contain zero bytes.
  std::string decoded(reinterpret_cast<char*>(bytes), size);
  g_free(bytes);
  return decoded;
}

}  // namespace parlevo::testing
