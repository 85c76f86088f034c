// The plug-in's side of the window module where the module is of another interface or
// cannot be used at all: no display, GTK or WebKit is needed, as none of the module is
// used.
#include "platform/linux/webkit_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/linux/default_context.h"

namespace parlevo::testing {
namespace {

class CountingOwner final : public BrowserWindowOwner {
 public:
  void onLoaded(const std::shared_ptr<BrowserWindow>&) override { ++reports; }
  void onPageCommitted(BrowserWindow&) override { ++reports; }
  void onPageFinished(BrowserWindow&) override { ++reports; }
  void onPageFailed(BrowserWindow&, const std::string&) override { ++reports; }

  int reports = 0;
};

// The table's version and size are checked before any of its functions is called (it
// has none): one line says why, every window fails with it, cookie calls do nothing,
// and no web data folder is made.
TEST(WebKitWindowsTest, RefusesAModuleOfAnotherInterfaceBeforeUsingIt) {
  const std::string version = std::to_string(PARLEVO_WEBKIT_VERSION);
  const int size = static_cast<int>(sizeof(ParlevoWebKitModule));
  struct Case {
    const char* module;
    std::string reason;
  } cases[] = {
      {PARLEVO_NEXT_VERSION_MODULE, "the window module has interface version " +
                                        std::to_string(PARLEVO_WEBKIT_VERSION + 1) +
                                        ", this plug-in needs version " + version},
      {PARLEVO_SHORTER_TABLE_MODULE, "the window module's interface table has " +
                                         std::to_string(size - 8) + " bytes, this plug-in needs " +
                                         std::to_string(size)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    FakePlatform fake;
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("webkit-windows-test-" + std::to_string(getpid()));
    DefaultContext context(ThreadMode::mainThread);
    WebKitWindows windows(context, c.module, data.string());
    auto owner = std::make_shared<CountingOwner>();
    const std::string line = "web windows unavailable: " + c.reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
      BrowserWindowLoad load = windows.open("FacebookBrowser", owner);
      EXPECT_EQ(load.window, nullptr);
      EXPECT_EQ(load.error, line);
    }
    windows.deleteAllCookies();
    windows.deleteCookiesForURL("https://127.0.0.1/");
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{line});
    EXPECT_EQ(owner->reports, 0);
    EXPECT_FALSE(std::filesystem::exists(data));
  }
}

// In the UI-thread mode a window that can evidently not be made fails within the call,
// before any UI thread starts, so that the automatic agent takes the browser for this
// very flow; the line is logged once.
TEST(WebKitWindowsTest, AMissingModuleOrDisplayFailsTheOpenAtOnceInUiThreadMode) {
  struct Case {
    const char* module;
    const char* display;
    const char* reason;
  } cases[] = {
      {"/nonexistent/libparlevo-webkit.so", ":0", "could not load libparlevo-webkit.so"},
      {PARLEVO_NEXT_VERSION_MODULE, "", "no display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FakePlatform fake;
    fake.environment.values["DISPLAY"] = c.display;
    DefaultContext context(ThreadMode::uiThread);
    WebKitWindows windows(context, c.module, "/nonexistent/data");
    windows.prewarm();
    EXPECT_TRUE(fake.log.take().empty()) << "prewarm says nothing";
    auto owner = std::make_shared<CountingOwner>();
    const std::string line = std::string("web windows unavailable: ") + c.reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
      BrowserWindowLoad load = windows.open("FacebookBrowser", owner);
      EXPECT_EQ(load.window, nullptr);
      EXPECT_EQ(load.error, line);
    }
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{line});
    EXPECT_EQ(owner->reports, 0);
  }
}

}  // namespace
}  // namespace parlevo::testing
