/*
 * Starts a Python script as a child process, learns its port through a file in a temporary folder
 * and stops it again on destruction. The constructor returns only with a live port, so the other
 * methods need no started check.
 */
#include "emulator_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "emulator_client.h"

namespace parlevo::host {

namespace {

void stopChild(pid_t pid) {
  // Also guards kill: pid 0 would signal the host's own process group and -1 nearly everything the
  // user owns.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
}

}  // namespace

EmulatorChild::EmulatorChild(const std::string& script, const std::string& stateDir)
    : stateDir_(stateDir) {
  std::filesystem::create_directories(stateDir_);
  std::string folder = (std::filesystem::temp_directory_path() / "parlevo-host.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no temporary folder");
  std::string portFile = folder + "/port";
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start the emulator");
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the host died before prctl took effect, no death signal would come; a changed parent pid
    // reveals that.
    if (getppid() != parent) _exit(1);
    // Its ready line would mix with the host's own output.
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execl("/usr/bin/python3", "python3", script.c_str(), "--port", "0", "--state-dir",
          stateDir_.c_str(), "--port-file", portFile.c_str(), "--quiet",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit keeps the child from running the host's exit handlers
    // or flushing its copied stdio buffers.
    _exit(127);
  }
  port_ = emulator::awaitPort(portFile, pid_, std::chrono::seconds(15));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (port_ <= 0) {
    // A throwing constructor gets no destructor call, so the child is stopped here. If awaitPort
    // already reaped it, pid_ is -1 and this does nothing.
    stopChild(pid_);
    throw std::runtime_error("the emulator did not start");
  }
}

EmulatorChild::~EmulatorChild() {
  stopChild(pid_);
}

std::string EmulatorChild::host() const {
  return "127.0.0.1:" + std::to_string(port_);
}

std::string EmulatorChild::control(const std::string& method, const std::string& target,
                                   const std::string& body) const {
  return emulator::control(port_, method, target, body);
}

}  // namespace parlevo::host
