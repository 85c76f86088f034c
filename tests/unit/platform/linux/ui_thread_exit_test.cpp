#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/linux/ui_thread.h"

namespace parlevo {
namespace {

int report = -1;  // the child's end of the pipe

void say(char what) {
  [[maybe_unused]] ssize_t n = write(report, &what, 1);
}

TEST(UiThreadExitTest, ExitParksTheUiThreadAfterItsTaskAndBeforeEveryExitHandler) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    report = pipeEnds[1];
    // Registered before the UI thread starts: it runs after the thread's stop.
    std::atexit([] { say('h'); });
    auto* ui = new UiThread();  // never destroyed, as the process's own
    std::atomic<bool> started{false};
    ui->post([&started] {
      // As a library the UI thread loads registers its own: it too runs after the stop.
      std::atexit([] { say('l'); });
      started = true;
      // Long enough that exit surely begins while this task runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      say('t');
    });
    ui->post([] { say('x'); });  // queued behind: never runs once the exit began
    while (!started) std::this_thread::yield();
    std::exit(0);
  }
  close(pipeEnds[1]);
  std::string seen;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1) seen += c;
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(seen, "tlh");
}

}  // namespace
}  // namespace parlevo
