/*
 * Checks that an address is handed to xdg-open, or to GIO's default handler when there is no
 * xdg-open, and that the outcome comes back through the main queue. The fixture points PATH at a
 * temporary folder, where a test may install a script that records its arguments and exits with a
 * chosen status. open() then pumps the fake main queue until the callback has run.
 */
#include "platform/linux/desktop_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_platform.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// PATH holds a folder of its own first, where a test may put an xdg-open of its own.
class DesktopBrowserTest : public ::testing::Test {
 protected:
  DesktopBrowserTest()
      : folder(fs::temp_directory_path() / ("parlevo-open." + std::to_string(getpid()))) {
    fs::create_directories(folder);
    savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder is the entire PATH, not just its first entry, so a system xdg-open cannot be
    // found by name. The script manages with /bin/sh by full path.
    setenv("PATH", folder.c_str(), 1);
  }
  ~DesktopBrowserTest() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(folder);
  }

  // An xdg-open that writes its arguments, one a line after their count, and exits.
  void installXdgOpen(int status) {
    fs::path script = folder / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '"
                          << (folder / "args").string() << "'\nexit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string arguments() {
    std::stringstream text;
    text << std::ifstream(folder / "args").rdbuf();
    return text.str();
  }
  // Hands `url` over and plays the main thread until the answer arrives.
  std::optional<std::optional<std::string>> open(const std::string& url) {
    // The outer optional is empty while no answer has come. An inner nullopt means success, an
    // inner text the failure.
    std::optional<std::optional<std::string>> result;
    browser.open(url, [&](std::optional<std::string> failure) { result = std::move(failure); });
    for (int i = 0; i < 10000 && !result; ++i) {
      std::this_thread::sleep_for(1ms);
      fake.mainQueue.runPending();
    }
    return result;
  }

  testing::FakePlatform fake;
  DesktopBrowser browser;
  fs::path folder;
  std::string savedPath;
};

TEST_F(DesktopBrowserTest, XdgOpenGetsTheAddressAsOneArgumentAndItsStatusCounts) {
  const std::string url = "http://127.0.0.1:1/a b?x=';$(touch nope)`id`&y=\"1\"#f";
  struct Case {
    int status;
    std::optional<std::string> failure;
  };
  const Case cases[] = {{0, std::nullopt}, {4, "xdg-open exited with status 4"}};
  for (const auto& c : cases) {
    installXdgOpen(c.status);
    EXPECT_EQ(open(url), std::optional<std::optional<std::string>>(c.failure)) << c.status;
    // The leading 1 is the argument count: the space in the address did not split it, and no shell
    // expanded its quotes or substitutions.
    EXPECT_EQ(arguments(), "1\n" + url + "\n");
  }
  EXPECT_FALSE(fs::exists(folder / "nope"));
}

TEST_F(DesktopBrowserTest, WithoutXdgOpenGioDefaultHandlerIsAskedAndItsFailureReported) {
  std::optional<std::optional<std::string>> result = open("parlevo-no-such-scheme:x");
  ASSERT_TRUE(result);
  ASSERT_TRUE(*result);
  // Only the prefix is compared, as the rest is the reported reason.
  EXPECT_EQ(result->value().rfind("no browser could be opened: ", 0), 0u) << result->value();
}

}  // namespace
}  // namespace parlevo
