/*
 * Forks and executes this same binary again through /proc/self/exe, then polls for its exit until
 * a steady-clock deadline passes.
 */
#include "self_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace parlevo::testing {

int runSelf(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>("self")};
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and output buffers copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child so that no zombie is left.
      waitpid(child, &status, 0);
      return 124;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace parlevo::testing
