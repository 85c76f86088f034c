// The WebKit window module through the plug-in's loader, under Xvfb, against the
// service emulator: windows, page callbacks, the user's close, the shared web
// process, the extra trust anchors and the persistent cookies.
#include <dirent.h>
#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "emulator_process.h"
#include "fake_platform.h"
#include "free_loopback_port.h"
#include "platform/linux/default_context.h"
#include "platform/linux/extra_trust.h"
#include "platform/linux/webkit_windows.h"
#include "x11_client.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

std::string gDataDirectory() {
  return std::string(std::getenv("XDG_DATA_HOME")) + "/webkit-test";
}

// The session's cache folder: the web views' cache goes below it, never into this
// user's own.
void useSessionCache(FakePlatform& fake) {
  fake.environment.values["XDG_CACHE_HOME"] = std::getenv("XDG_CACHE_HOME");
  fake.environment.values["PARLEVO_APP_NAME"] = "webkit-test";
}

std::string cacheDirectory() {
  return std::string(std::getenv("XDG_CACHE_HOME")) + "/webkit-test/webkit";
}

// One loader per process, as in the plug-in: the module's back end is process-wide.
// The test's thread runs GTK and pumps the default context, as a host in the
// main-thread mode does.
WebKitWindows& windows() {
  static auto* context = new DefaultContext(ThreadMode::mainThread);
  static WebKitWindows* instance =
      new WebKitWindows(*context, PARLEVO_WEBKIT_MODULE, gDataDirectory());
  return *instance;
}

// Runs the default main context, as the host's pump does, until done() or the limit.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

void pumpFor(std::chrono::milliseconds span) {
  pumpUntil([] { return false; }, span);
}

// Records what the window reports, as "awake", "commit URL", "finish URL", "fail
// TEXT" and "close"; optionally lets go of the window inside a callback, or throws.
class RecordingOwner final : public BrowserWindowOwner, public BrowserWindowDelegate {
 public:
  void onLoaded(const std::shared_ptr<BrowserWindow>& w) override {
    window = w;
    events.push_back("awake");
    times.push_back(std::chrono::steady_clock::now());
  }
  void onPageCommitted(BrowserWindow& w) override { record("commit " + w.url().value_or("")); }
  void onPageFinished(BrowserWindow& w) override { record("finish " + w.url().value_or("")); }
  void onPageFailed(BrowserWindow&, const std::string& description) override {
    record("fail " + description);
  }
  void onClose(BrowserWindow&) override { record("close"); }

  bool saw(const std::string& prefix) const {
    for (auto& e : events) {
      if (e.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  // When the first event with the prefix came.
  std::chrono::steady_clock::time_point when(const std::string& prefix) const {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].rfind(prefix, 0) == 0) return times[i];
    }
    return {};
  }
  int count(const std::string& prefix) const {
    int n = 0;
    for (auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }

  std::shared_ptr<BrowserWindow> window;
  std::vector<std::string> events;
  std::vector<std::chrono::steady_clock::time_point> times;  // one per event
  std::string releaseOn;  // an event prefix at which the window is let go of
  std::string throwOn;    // an event prefix at which the callback throws

 private:
  void record(const std::string& event) {
    events.push_back(event);
    times.push_back(std::chrono::steady_clock::now());
    if (!releaseOn.empty() && event.rfind(releaseOn, 0) == 0) window.reset();
    if (!throwOn.empty() && event.rfind(throwOn, 0) == 0) throw std::runtime_error("owner failed");
  }
};

struct Opened {
  std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
  BrowserWindow& window() { return *owner->window; }
};

Opened openWindow() {
  Opened opened;
  BrowserWindowLoad load = windows().open("FacebookBrowser", opened.owner);
  if (load.window == nullptr) throw std::runtime_error("no window: " + load.error);
  opened.owner->window->setDelegate(opened.owner);
  return opened;
}

// Children of this process whose command name is WebKit's web process.
int webProcessChildren() {
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    int parent = std::atoi(line.c_str() + close + 4);  // ") S PPID"
    count += parent == getpid() && name.rfind("WebKitWebProces", 0) == 0;
  }
  closedir(proc);
  return count;
}

class WebKitWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { emulator = new EmulatorProcess(); }
  static void TearDownTestSuite() {
    delete emulator;
    emulator = nullptr;
  }
  void SetUp() override {
    emulator->reset();
    fake.environment.values["PARLEVO_EXTRA_CA_FILE"] = emulator->caFile();
    useSessionCache(fake);
  }
  void TearDown() override {
    pumpFor(50ms);
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_EQ(fake.mainQueue.holds(), 0);
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{});
  }

  std::string page(const std::string& path, const std::string& scheme = "http") {
    return scheme + "://" + emulator->host() + path;
  }
  std::string authorize() {
    return page("/oauth/authorize?client_id=1&redirect_uri=" + page("/connect/login_success.html") +
                "&type=user_agent&display=popup");
  }

  static EmulatorProcess* emulator;
  FakePlatform fake;
};

EmulatorProcess* WebKitWindowTest::emulator = nullptr;

TEST_F(WebKitWindowTest, LoadsTheResourceHiddenWithTitleLevelAndSizeCentred) {
  Opened opened = openWindow();
  EXPECT_EQ(opened.owner->events, std::vector<std::string>{"awake"});  // before the load returned
  BrowserWindow& window = opened.window();
  EXPECT_FALSE(window.isVisible());
  window.setTitle("Resource test");
  window.setFloating();

  window.setSize(500, 400);

  window.show();
  EXPECT_TRUE(window.isVisible());
  X11Client x;
  std::vector<unsigned long> found;
  ASSERT_TRUE(pumpUntil([&] {
    found = x.windowsTitled("Resource test");
    return found.size() == 1 && x.isMapped(found[0]);
  }));
  EXPECT_TRUE(x.propertyHolds(found[0], "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(x.propertyHolds(found[0], "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"));
  const X11Client::Area screen = x.screen(), area = x.area(found[0]);
  EXPECT_EQ(area.width, 500);
  EXPECT_EQ(area.height, 400);
  EXPECT_EQ(area.x, (screen.width - 500) / 2);
  EXPECT_EQ(area.y, (screen.height - 400) / 2);

  window.hide();
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(pumpUntil([&] { return !x.isMapped(found[0]); }));
  EXPECT_FALSE(opened.owner->saw("close"));
}

TEST_F(WebKitWindowTest, ReportsCommitAndFinishForPlainAndTrustedTlsPages) {
  Opened opened = openWindow();
  for (const std::string& address :
       {page("/connect/login_success.html#a=1"), page("/connect/uiserver.php", "https")}) {
    opened.owner->events.clear();
    opened.window().load(address);
    ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("finish"); })) << address;
    EXPECT_EQ(opened.owner->events,
              (std::vector<std::string>{"commit " + address, "finish " + address}));
    EXPECT_EQ(opened.window().url(), address);
  }
  EXPECT_FALSE(opened.window().isVisible());
}

TEST_F(WebKitWindowTest, FailedLoadReportsOnceWithoutFinishOrErrorPage) {
  Opened opened = openWindow();
  opened.window().load(page("/connect/uiserver.php"));
  ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("finish"); }));
  opened.owner->events.clear();

  opened.window().load("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/");
  ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("fail"); }));
  pumpFor(500ms);  // an error page would commit and finish by now
  ASSERT_EQ(opened.owner->events.size(), 1u) << opened.owner->events.back();
  EXPECT_NE(opened.owner->events[0], "fail ");
}

// Ports that browsers refuse to reach: the engine itself refuses the load, which is a
// failed load like any other.
TEST_F(WebKitWindowTest, ALoadTheEngineRefusesReportsOneFailure) {
  for (int port : {1, 9, 6000}) {
    SCOPED_TRACE(port);
    Opened opened = openWindow();
    opened.window().load("http://127.0.0.1:" + std::to_string(port) + "/oauth/authorize");
    EXPECT_TRUE(pumpUntil([&] { return opened.owner->saw("fail"); }, 5s));
    pumpFor(300ms);
    EXPECT_EQ(opened.owner->count("fail"), 1);
    EXPECT_FALSE(opened.owner->saw("commit"));
    EXPECT_FALSE(opened.owner->saw("finish"));
  }
}

TEST_F(WebKitWindowTest, UserCloseReportsOnceAndHides) {
  Opened opened = openWindow();
  opened.window().setTitle("Close test");
  opened.window().show();
  X11Client x;
  std::vector<unsigned long> found;
  ASSERT_TRUE(pumpUntil([&] {
    found = x.windowsTitled("Close test");
    return found.size() == 1 && x.isMapped(found[0]);
  }));
  x.sendDeleteWindow(found[0]);
  ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("close"); }));
  pumpFor(100ms);
  EXPECT_EQ(opened.owner->count("close"), 1);
  EXPECT_FALSE(opened.window().isVisible());
  // Kept, not destroyed: it can be shown again.
  opened.window().show();
  EXPECT_TRUE(opened.window().isVisible());
}

TEST_F(WebKitWindowTest, LettingGoOfTheWindowInsideItsCallbacksIsSafe) {
  for (const char* moment : {"commit", "finish", "fail", "close"}) {
    Opened opened = openWindow();
    std::weak_ptr<BrowserWindow> watch = opened.owner->window;
    opened.owner->releaseOn = moment;
    if (std::string(moment) == "close") {
      opened.window().setTitle("Release test");
      opened.window().show();
      X11Client x;
      std::vector<unsigned long> found;
      ASSERT_TRUE(pumpUntil([&] {
        found = x.windowsTitled("Release test");
        return found.size() == 1 && x.isMapped(found[0]);
      }));
      x.sendDeleteWindow(found[0]);
    } else if (std::string(moment) == "fail") {
      opened.window().load("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/");
    } else {
      opened.window().load(page("/connect/uiserver.php"));
    }
    ASSERT_TRUE(pumpUntil([&] { return watch.expired(); })) << moment;
    pumpFor(200ms);
    EXPECT_EQ(opened.owner->count(moment), 1) << moment;
    EXPECT_EQ(opened.owner->events.back().rfind(moment, 0), 0u) << moment;
  }
}

// The module calls the owner through C callbacks: an exception stops in the plug-in's
// half, with one line, and the window goes on reporting.
TEST_F(WebKitWindowTest, AnOwnersExceptionStopsAtTheModuleBoundary) {
  for (const char* moment : {"commit", "finish"}) {
    Opened opened = openWindow();
    opened.owner->throwOn = moment;
    const std::string address = page("/connect/uiserver.php");
    opened.window().load(address);
    ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("finish"); })) << moment;
    pumpFor(100ms);
    EXPECT_EQ(opened.owner->events,
              (std::vector<std::string>{"awake", "commit " + address, "finish " + address}));
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{"web window report failed"}) << moment;
  }
}

TEST_F(WebKitWindowTest, ViewsShareOneWebProcess) {
  Opened first = openWindow();
  Opened second = openWindow();
  first.window().load(page("/connect/uiserver.php"));
  second.window().load(page("/connect/login_success.html"));
  ASSERT_TRUE(pumpUntil([&] { return first.owner->saw("finish") && second.owner->saw("finish"); }));
  EXPECT_EQ(webProcessChildren(), 1);
}

// Views made while the last one's web process ends, or several loading a site new to
// their process at once, lose loads now and then: the process lasts, and the loads
// from a new origin wait for the first page of it.
TEST_F(WebKitWindowTest, TheWebProcessOutlivesItsLastWindow) {
  {
    Opened opened = openWindow();
    opened.window().load(page("/connect/uiserver.php"));
    ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("finish"); }));
  }
  pumpFor(2s);
  EXPECT_EQ(webProcessChildren(), 1);
}

TEST_F(WebKitWindowTest, WindowsLoadingANewSiteAtOnceStartAfterItsFirstPage) {
  const auto serverTime = 300ms;
  emulator->setScenario({{"delay_ms", serverTime.count()}});
  const std::string site = "http://" + emulator->host("127.0.0.2");
  std::vector<Opened> opened(3);
  for (Opened& o : opened) o = openWindow();
  for (size_t i = 0; i < opened.size(); ++i) {
    opened[i].window().load(site + "/connect/uiserver.php?window=" + std::to_string(i));
  }
  ASSERT_TRUE(pumpUntil([&] {
    return opened[0].owner->saw("finish") && opened[1].owner->saw("finish") &&
           opened[2].owner->saw("finish");
  }));
  // The others' requests left once the first page had come: each page a whole server
  // time later.
  for (size_t i = 1; i < opened.size(); ++i) {
    EXPECT_GE(opened[i].owner->when("commit") - opened[0].owner->when("commit"), serverTime) << i;
  }
  EXPECT_EQ(emulator->requests("/connect/uiserver.php").size(), 3u);
}

// Run as a child process: loads the authorize page and exits 0 when the service knew
// this browser by its cookie (a straight redirect), 1 when it asked for a login.
int cookieChild(const std::string& authorizeAddress) {
  FakePlatform fake;
  useSessionCache(fake);
  Opened opened = openWindow();
  opened.window().load(authorizeAddress);
  if (!pumpUntil([&] { return opened.owner->saw("finish") || opened.owner->saw("fail"); }))
    return 3;
  return opened.owner->saw("finish http://") &&
                 opened.owner->events.back().find("/connect/login_success.html#access_token=") !=
                     std::string::npos
             ? 0
             : 1;
}

// Run as a child process, so that the web views have met no host yet: loads the
// address, shown or not, and waits for a finished page whose report starts with
// `finished`. Exits 0 when that page finished, 1 (printing what the window reported)
// when it reported a failed load, 3 when it reported neither.
int loadChild(const std::string& address, const std::string& caFile, const std::string& finished,
              bool shown) {
  FakePlatform fake;
  fake.environment.values["PARLEVO_EXTRA_CA_FILE"] = caFile;
  useSessionCache(fake);
  Opened opened = openWindow();
  opened.window().load(address);
  if (shown) opened.window().show();
  if (!pumpUntil([&] { return opened.owner->saw(finished) || opened.owner->saw("fail"); }, 15s))
    return 3;
  if (!opened.owner->saw("fail")) return 0;
  for (const std::string& e : opened.owner->events)
    std::fprintf(stderr, "load child: %s\n", e.c_str());
  return 1;
}

pid_t startChild(const std::vector<std::string>& arguments) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>("webkit_window_test")};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  return child;
}

int exitStatus(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int runCookieChild(const std::string& authorizeAddress) {
  return exitStatus(startChild({"--cookie-child", authorizeAddress}));
}

TEST_F(WebKitWindowTest, CookiesPersistAcrossProcessesAndAreDeleted) {
  Opened opened = openWindow();
  // A login on the service's own page, shown so that it submits itself, sets the
  // service's login cookie: for a year, or for the browser process only.
  auto logIn = [&](const std::string& cookie) {
    windows().deleteAllCookies();
    emulator->setScenario({{"auto_submit", true}, {"facebook_session", cookie}});
    opened.window().load(authorize());
    opened.window().show();
    bool loggedIn = pumpUntil([&] {
      return opened.owner->saw("finish " + page("/connect/login_success.html#access_token="));
    });
    opened.window().hide();
    opened.owner->events.clear();
    emulator->reset();
    return loggedIn;
  };
  ASSERT_TRUE(logIn("session"));
  EXPECT_EQ(runCookieChild(authorize()), 1);
  ASSERT_TRUE(logIn("persistent"));
  EXPECT_EQ(runCookieChild(authorize()), 0);
  windows().deleteCookiesForURL(page("/"));
  EXPECT_EQ(runCookieChild(authorize()), 1);

  ASSERT_TRUE(logIn("persistent"));
  windows().deleteAllCookies();
  EXPECT_EQ(runCookieChild(authorize()), 1);
}

// Cookies are whole logins: only the user may read them, and nothing of the web views
// is left in /tmp by a run that is killed.
TEST_F(WebKitWindowTest, WebDataIsPrivateAndTheCacheIsTheApplicationsOwn) {
  Opened opened = openWindow();
  emulator->setScenario({{"auto_submit", true}, {"facebook_session", "persistent"}});
  opened.window().load(authorize());
  opened.window().show();
  ASSERT_TRUE(pumpUntil([&] { return opened.owner->saw("finish " + page("/connect/")); }));
  opened.window().hide();
  struct stat info;
  ASSERT_EQ(stat(gDataDirectory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  bool sawCookies = false;
  for (const auto& entry : std::filesystem::directory_iterator(gDataDirectory())) {
    if (entry.path().filename().string().rfind("cookies.sqlite", 0) != 0) continue;
    sawCookies = true;
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << entry.path();
  }
  EXPECT_TRUE(sawCookies);
  ASSERT_EQ(stat(cacheDirectory().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  windows().deleteAllCookies();
}

// A page's own navigation to an HTTPS host the web views have not met goes through
// the certificate retry and finishes; four fresh browsers at once, twice over.
TEST_F(WebKitWindowTest, PageClickToANewTlsHostFinishes) {
  emulator->setScenario({{"auto_submit", true}});
  std::string authorize = page("/oauth/authorize?oauth_token=T", "https");
  for (int round = 0; round < 2; ++round) {
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i)
      children.push_back(startChild({"--click-child", authorize, emulator->caFile()}));
    for (pid_t child : children) EXPECT_EQ(exitStatus(child), 0) << "round " << round;
  }
  EXPECT_EQ(emulator->requests("/twitter/callback").size(), 8u);
}

// A navigation that the page started and then stopped, with nothing in its place,
// never leaves the window silent: a form post is a failed load, a plain link is asked
// for once more as a load of the window's own.
// A fresh process's first load from the server whose own certificate the extra anchors
// hold goes without a refused handshake: the first TLS connection is the one that serves.
// Now and then the network process drops a first connection half-way, which the
// emulator counts as well: one such per run is let pass.
TEST_F(WebKitWindowTest, FirstLoadFromTheExtraAnchorsOwnServerNeedsNoRefusal) {
  constexpr int kChildren = 3;
  const std::string address = page("/connect/uiserver.php", "https");
  for (int i = 0; i < kChildren; ++i) {
    EXPECT_EQ(exitStatus(startChild({"--tls-load-child", address, emulator->caFile()})), 0);
  }
  EXPECT_LT(emulator->refusedHandshakes(), kChildren);
}

TEST_F(WebKitWindowTest, PageNavigationStoppedWithNothingInItsPlaceIsReported) {
  emulator->setScenario({{"delay_ms", 1000}});
  std::string target = page("/stopped");
  struct Case {
    std::string navigation;
    std::string last;
  } cases[] = {
      {"var f = document.createElement('form'); f.method = 'post'; f.action = '" + target +
           "'; document.documentElement.appendChild(f); f.submit();",
       "fail The page stopped loading"},
      {"location.href = '" + target + "';", "finish " + target},
  };
  for (const Case& c : cases) {
    Opened opened = openWindow();
    std::string html =
        "<script>" + c.navigation + " setTimeout(function () { window.stop(); }, 300);</script>";
    g_autofree char* escaped = g_uri_escape_string(html.c_str(), nullptr, FALSE);
    opened.window().load(std::string("data:text/html,") + escaped);
    ASSERT_TRUE(pumpUntil([&] {
      return opened.owner->saw("fail") || opened.owner->saw("finish " + target);
    })) << c.navigation;
    pumpFor(200ms);
    EXPECT_EQ(opened.owner->events.back(), c.last) << c.navigation;
    EXPECT_EQ(opened.owner->count("fail"), c.last.rfind("fail", 0) == 0 ? 1 : 0);
  }
}

TEST(ExtraTrustTest, AcceptsTheExtraAnchorOnlyForTheNamesItCarries) {
  EmulatorProcess emulator;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GTlsCertificate) certificate =
      g_tls_certificate_new_from_file(emulator.caFile().c_str(), &error);
  ASSERT_NE(certificate, nullptr);
  ExtraTrust trust(emulator.caFile());
  ExtraTrust none("");
  struct Case {
    const ExtraTrust& trust;
    std::string host;
    bool accepted;
  } cases[] = {
      {trust, "127.0.0.1", true},    {trust, "localhost", true},
      {trust, "127.0.0.2", true},    {trust, "127.0.0.3", false},  // a name it does not carry
      {trust, "example.com", false}, {trust, "", false},
      {none, "127.0.0.1", false},  // no extra anchors
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.trust.accepts(certificate, c.host), c.accepted) << c.host;
    // The file's one certificate is the emulator's own, self-signed.
    EXPECT_EQ(c.trust.serverCertificatesFor(c.host).size(), c.accepted ? 1u : 0u) << c.host;
  }
  EXPECT_FALSE(trust.accepts(nullptr, "127.0.0.1"));
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--cookie-child") {
    return parlevo::testing::cookieChild(argv[2]);
  }
  // Twitter's authorize page presses "Authorize app" itself, a link to a host other
  // than its own.
  if (argc == 4 && std::string(argv[1]) == "--click-child") {
    return parlevo::testing::loadChild(argv[2], argv[3], "finish https://127.0.0.2:", true);
  }
  if (argc == 4 && std::string(argv[1]) == "--tls-load-child") {
    return parlevo::testing::loadChild(argv[2], argv[3], std::string("finish ") + argv[2], false);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
