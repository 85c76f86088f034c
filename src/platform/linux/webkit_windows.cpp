// Implements BrowserWindows and CookieStore by loading the WebKit module on demand, on
// the thread that iterates the default context, and calling it through its C table.
// Does not touch GTK or WebKit itself; the module does (src/platform/linux/webkit/).
#include "platform/linux/webkit_windows.h"

#include <dlfcn.h>
#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/environment.h"
#include "platform/linux/app_paths.h"
#include "platform/linux/bounded_wait.h"
#include "platform/linux/default_context.h"
#include "platform/linux/private_folder.h"
#include "platform/linux/ui_thread_window.h"
#include "platform/linux/webkit_module_check.h"
#include "platform/linux/webkit_module_window.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"
#include "support/path.h"

namespace parlevo {

namespace {

constexpr const char* kModuleName = "libparlevo-webkit.so";
constexpr std::chrono::milliseconds kCookieWait{2000};
constexpr std::chrono::milliseconds kUiStartAllowance{1000};

// The folder of the file this code was loaded from: the plug-in itself.
std::string moduleBesidePlugin() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&moduleBesidePlugin), &info) == 0 ||
      info.dli_fname == nullptr) {
    return kModuleName;
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / kModuleName).string();
}

// The main queue holds back while WebKit is waited for.
class QueueHold {
 public:
  QueueHold() { platform().mainQueue->hold(); }
  ~QueueHold() { platform().mainQueue->release(); }
  QueueHold(const QueueHold&) = delete;
  QueueHold& operator=(const QueueHold&) = delete;
};

// Iterates the default context, through which WebKit answers, until the module's
// deletion is done or the wait has passed. It runs only what that context holds,
// never a task of the main queue: the caller holds the queue or is the UI thread.
bool waitForCookies(const ParlevoWebKitModule& module, const std::optional<std::string>& url) {
  auto raise = [](void* flag) noexcept { *static_cast<bool*>(flag) = true; };
  bool done = false;
  ParlevoWebKitCookieCall* call = module.deleteCookies(url ? url->c_str() : nullptr, raise, &done);
  if (call == nullptr) return false;
  BoundedWait(g_main_context_default(), kCookieWait).until([&done] { return done; });
  module.endCookieCall(call);
  return done;
}

}  // namespace

WebKitWindows::WebKitWindows(DefaultContext& context)
    : context_(context), modulePath_(moduleBesidePlugin()) {}

WebKitWindows::WebKitWindows(DefaultContext& context, std::string modulePath,
                             std::string dataDirectory)
    : context_(context),
      modulePath_(std::move(modulePath)),
      dataDirectory_(std::move(dataDirectory)) {}

const WebKitWindows::Host& WebKitWindows::host() {
  if (host_) return *host_;
  Host& host = host_.emplace();
  host.dataDirectory =
      dataDirectory_ ? *dataDirectory_ : appendPathComponent(dataDirectory(), "webkit");
  // Not in /tmp, where a killed run would leave it: cleared at each start instead.
  host.cacheDirectory = appendPathComponent(cacheDirectory(), "webkit");
  host.extraCaFile = extraTrustFile();
  return host;
}

std::optional<std::string> WebKitWindows::start(const Host& host) {
  void* module = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return std::string("could not load ") + kModuleName;
  auto entry = reinterpret_cast<ParlevoWebKitEntry>(dlsym(module, PARLEVO_WEBKIT_ENTRY));
  if (entry == nullptr) return std::string(kModuleName) + " has no entry point";
  const ParlevoWebKitModule* table = entry();
  if (std::optional<std::string> mismatch = webKitModuleMismatch(table)) return mismatch;
  // The cookies are whole logins: earlier versions left them readable by all.
  if (!makePrivateFolder(host.dataDirectory) ||
      !makePrivateFile(appendPathComponent(host.dataDirectory, PARLEVO_WEBKIT_COOKIES_FILE)) ||
      !makeEmptyPrivateFolder(host.cacheDirectory)) {
    return "no folder for web data";
  }
  const ParlevoWebKitHost plain = {writeModuleLine, host.dataDirectory.c_str(),
                                   host.cacheDirectory.c_str(), host.extraCaFile.c_str()};
  if (const char* failed = table->start(&plain)) return std::string(failed);
  backend_ = table;
  return std::nullopt;
}

const ParlevoWebKitModule* WebKitWindows::backend(const Host& host) {
  if (backend_ != nullptr || knownFailure()) return backend_;
  std::optional<std::string> reason = start(host);
  context_.startedLibraries();
  if (reason) recordFailure(*reason);
  return backend_;
}

std::string WebKitWindows::recordFailure(const std::string& reason) {
  std::string failure =
      fillLogLine("web windows unavailable: %@", {logValue(std::string_view(reason))});
  {
    std::lock_guard lock(knownMutex_);
    if (knownFailure_) return *knownFailure_;
    knownFailure_ = failure;
  }
  logLine(failure);
  return failure;
}

std::optional<std::string> WebKitWindows::evidentFailure() const {
  if (access(modulePath_.c_str(), F_OK) != 0) return std::string("could not load ") + kModuleName;
  // As GTK finds its display; a session of either kind names its own.
  Environment& environment = *platform().environment;
  if (environment.get("DISPLAY").value_or("").empty() &&
      environment.get("WAYLAND_DISPLAY").value_or("").empty()) {
    return "no display";
  }
  return std::nullopt;
}

BrowserWindowLoad WebKitWindows::openHere(const Host& host, const std::string& name,
                                          std::weak_ptr<BrowserWindowOwner> owner) {
  const ParlevoWebKitModule* module = backend(host);
  if (module == nullptr) return {nullptr, *knownFailure()};
  BrowserWindowLoad load = ModuleWindow::open(*module, name, std::move(owner));
  if (load.window == nullptr) logLine("web window resource could not be loaded");
  return load;
}

std::optional<std::string> WebKitWindows::knownFailure() {
  std::lock_guard lock(knownMutex_);
  return knownFailure_;
}

BrowserWindowLoad WebKitWindows::open(const std::string& name,
                                      std::weak_ptr<BrowserWindowOwner> owner) {
  if (context_.mode() == ThreadMode::mainThread) return openHere(host(), name, std::move(owner));
  if (std::optional<std::string> failure = knownFailure()) return {nullptr, *failure};
  // Told now, so that the automatic agent takes the browser for this very flow.
  if (std::optional<std::string> reason = evidentFailure()) {
    return {nullptr, recordFailure(*reason)};
  }
  auto window = UiThreadWindow::open(
      context_, owner, [this, host = host(), name](std::weak_ptr<BrowserWindowOwner> remote) {
        return openHere(host, name, std::move(remote));
      });
  if (auto o = owner.lock()) o->onLoaded(window);
  return {window, {}};
}

void WebKitWindows::prewarm() {
  if (prewarmed_ || context_.mode() != ThreadMode::uiThread) return;
  prewarmed_ = true;
  if (platform().environment->get("PARLEVO_PREWARM").value_or("") == "0") return;
  // The first window reports these.
  if (evidentFailure()) return;
  // Two tasks, so that a stop at exit can come between them.
  context_.dispatch([this, host = host()] { backend(host); });
  context_.dispatch([this] {
    if (backend_ == nullptr) return;
    backend_->prewarm();
    context_.startedLibraries();
  });
}

bool WebKitWindows::deleteCookies(std::optional<std::string> url) {
  if (context_.mode() == ThreadMode::mainThread) {
    QueueHold hold;
    const ParlevoWebKitModule* module = backend(host());
    return module == nullptr || waitForCookies(*module, url);
  }
  // The main thread waits on a context of its own, which the UI thread's answer wakes.
  BoundedWait wait(kCookieWait + kUiStartAllowance);
  auto answer = std::make_shared<HandedAnswer<bool>>(wait.context());
  context_.dispatch([this, host = host(), answer, url = std::move(url)] {
    const ParlevoWebKitModule* module = backend(host);
    answer->give(module == nullptr || waitForCookies(*module, url));
  });
  // The UI thread may still be starting GTK before it can begin.
  wait.until([&answer] { return answer->value().has_value(); });
  return answer->value().value_or(false);
}

void WebKitWindows::deleteAllCookies() {
  if (!deleteCookies(std::nullopt)) logLine("deleting web cookies timed out");
}

void WebKitWindows::deleteCookiesForURL(const std::string& url) {
  if (!deleteCookies(url)) logLine("deleting web cookies timed out");
}

}  // namespace parlevo
