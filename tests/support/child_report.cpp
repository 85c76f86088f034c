/*
 * Forks a child that sends single bytes through a pipe, while the parent collects them until the
 * pipe closes and then checks the exit status.
 */
#include "child_report.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace parlevo::testing {

namespace {
int report = -1;  // the child's end of the pipe
}  // namespace

void childSays(char what) {
  [[maybe_unused]] ssize_t n = write(report, &what, 1);
}

std::string childReport(const std::function<void()>& child) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(pipeEnds[0]);
    report = pipeEnds[1];
    child();
    _exit(3);  // the child was to exit by itself
  }
  // The parent must drop its copy of the write end, or read would never see the end of the pipe.
  close(pipeEnds[1]);
  std::string said;
  char byte;
  while (read(pipeEnds[0], &byte, 1) == 1) said += byte;
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    said += " (exit failed)";
  }
  return said;
}

}  // namespace parlevo::testing
