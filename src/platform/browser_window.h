#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace parlevo {

class BrowserWindow;

// The addresses one kind of page report shows a window at. An address is at `target`
// when it leads to that page as addressMatches (support/address_match.h) says.
struct ShowAddresses {
  enum class Kind { none, all, at, allBut };
  Kind kind = Kind::none;
  std::string target;  // for `at` and `allBut`

  static ShowAddresses all() { return {Kind::all, {}}; }
  static ShowAddresses at(std::string target) { return {Kind::at, std::move(target)}; }
  static ShowAddresses allBut(std::string target) { return {Kind::allBut, std::move(target)}; }
};

// Which page reports show a window by themselves, tested against the main frame's
// address at each report. The window decides where the web view reports and shows
// before the report reaches its owner, so a window shows however busy its owner's
// thread is. Plain data: any thread.
struct ShowRule {
  ShowAddresses commits;
  ShowAddresses finishes;
};

// The owner a window resource is loaded with: it receives the outlets and the web
// view's page callbacks, on its window's thread. Windows hold their owner weakly, so a
// callback never reaches an owner that is gone.
class BrowserWindowOwner {
 public:
  virtual ~BrowserWindowOwner() = default;
  // The resource is loaded: the outlet is set; the window is hidden.
  virtual void onLoaded(const std::shared_ptr<BrowserWindow>& window) = 0;
  // Main-frame and sub-frame loads alike.
  virtual void onPageCommitted(BrowserWindow& window) = 0;
  virtual void onPageFinished(BrowserWindow& window) = 0;
  // A main-frame load failed (no page callback follows for it).
  virtual void onPageFailed(BrowserWindow& window, const std::string& description) = 0;
};

// The window delegate: told when the user closes the window, on its window's thread.
class BrowserWindowDelegate {
 public:
  virtual ~BrowserWindowDelegate() = default;
  virtual void onClose(BrowserWindow& window) = 0;
};

// One window holding one web view, used on one thread: the core's windows on the main
// thread, the module's (ModuleWindow) on the default-context thread.
class BrowserWindow {
 public:
  virtual ~BrowserWindow() = default;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) = 0;
  // Floats above ordinary windows.
  virtual void setFloating() = 0;
  // In screen points; a window not shown yet shows centred on the screen.
  virtual void setSize(double width, double height) = 0;
  // Brings the window to the front with the focus; harmless when already shown.
  virtual void show() = 0;
  // The page reports that show the window from now on, each before it reaches the
  // owner, as show() would; none until set.
  virtual void setShowRule(const ShowRule& rule) = 0;
  // Hides without closing: no close callback follows.
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  // The main frame's address; absent before the first load.
  virtual std::optional<std::string> url() const = 0;
  // Starts loading `url` in the main frame; the page callbacks report how it went.
  virtual void load(const std::string& url) = 0;
};

struct BrowserWindowLoad {
  std::shared_ptr<BrowserWindow> window;  // null when the resource could not be loaded
  std::string error;                      // why, when it could not
};

// The window resource every window is loaded from (resources/FacebookBrowser.ui).
inline constexpr const char* kBrowserResource = "FacebookBrowser";

// Opens windows from their resources by name. Main thread.
class BrowserWindows {
 public:
  virtual ~BrowserWindows() = default;
  // Calls the owner's onLoaded before it returns, when loading succeeds.
  virtual BrowserWindowLoad open(const std::string& name,
                                 std::weak_ptr<BrowserWindowOwner> owner) = 0;
  // Gets the first window ready ahead of time where that costs the caller nothing
  // (the web process started off the main thread); may do nothing.
  virtual void prewarm() = 0;
};

}  // namespace parlevo
