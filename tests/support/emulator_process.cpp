#include "emulator_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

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
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(portFile);
    if (in >> port_ && port_ > 0) return;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
  throw std::runtime_error("the emulator did not start");
}

EmulatorProcess::~EmulatorProcess() { stop(); }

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
  setenv("PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.1", 1);
  setenv("PARLEVO_EXTRA_CA_FILE", caFile().c_str(), 1);
}

void EmulatorProcess::setScenario(const nlohmann::json& scenario) {
  control("POST", "/_emulator/scenario", scenario.dump());
}

void EmulatorProcess::reset() { control("POST", "/_emulator/reset", ""); }

nlohmann::json EmulatorProcess::requests(const std::string& path) {
  return nlohmann::json::parse(
      control("GET", "/_emulator/requests" + (path.empty() ? "" : "?path=" + path), ""));
}

std::string EmulatorProcess::control(const std::string& method, const std::string& target,
                                     const std::string& body) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("emulator control connection failed");
  }
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + host() +
                        "\r\nConnection: close\r\nContent-Type: application/json\r\n"
                        "Content-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string response;
  char buffer[65536];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  size_t split = response.find("\r\n\r\n");
  if (response.compare(0, 12, "HTTP/1.1 200") != 0 || split == std::string::npos) {
    throw std::runtime_error("emulator control call failed: " + response.substr(0, 64));
  }
  return response.substr(split + 4);
}

}  // namespace parlevo::testing
