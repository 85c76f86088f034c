#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "child_report.h"
#include "platform/linux/ui_thread.h"

namespace parlevo {
namespace {

TEST(UiThreadExitTest, ExitParksTheUiThreadAfterItsTaskAndBeforeEveryExitHandler) {
  const std::string seen = testing::childReport([] {
    // Registered before the UI thread starts: it runs after the thread's stop.
    std::atexit([] { testing::childSays('h'); });
    auto* ui = new UiThread();  // never destroyed, as the process's own
    std::atomic<bool> started{false};
    ui->post([&started] {
      // As a library the UI thread loads registers its own: it too runs after the stop.
      std::atexit([] { testing::childSays('l'); });
      started = true;
      // Long enough that exit surely begins while this task runs.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      testing::childSays('t');
    });
    ui->post([] { testing::childSays('x'); });  // queued behind: never runs once the exit began
    while (!started) std::this_thread::yield();
    std::exit(0);
  });
  EXPECT_EQ(seen, "tlh");
}

}  // namespace
}  // namespace parlevo
