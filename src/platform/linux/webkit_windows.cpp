// Implements BrowserWindows and CookieStore by loading the WebKit module on demand.
// Does not touch GTK or WebKit itself; the module does (src/platform/linux/webkit/).
#include "platform/linux/webkit_windows.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/environment.h"
#include "platform/linux/app_paths.h"
#include "platform/linux/private_folder.h"
#include "platform/linux/webkit/webkit_backend.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"
#include "support/path.h"

namespace parlevo {

namespace {

constexpr const char* kModuleName = "libparlevo-webkit.so";
constexpr std::chrono::milliseconds kCookieWait{2000};

// The folder of the file this code was loaded from: the plug-in itself.
std::string moduleBesidePlugin() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&moduleBesidePlugin), &info) == 0 ||
      info.dli_fname == nullptr) {
    return kModuleName;
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / kModuleName).string();
}

void writeModuleLine(const char* line) {
  logLine(line);
}

// The main queue holds back while WebKit is waited for.
class QueueHold {
 public:
  QueueHold() { platform().mainQueue->hold(); }
  ~QueueHold() { platform().mainQueue->release(); }
  QueueHold(const QueueHold&) = delete;
  QueueHold& operator=(const QueueHold&) = delete;
};

}  // namespace

WebKitWindows::WebKitWindows() = default;

WebKitWindows::WebKitWindows(std::string modulePath, std::string dataDirectory)
    : modulePath_(std::move(modulePath)), dataDirectory_(std::move(dataDirectory)) {}

WebKitBackend* WebKitWindows::backend() {
  if (backend_ != nullptr || failure_) return backend_;
  std::string reason;
  void* module = dlopen(modulePath_ ? modulePath_->c_str() : moduleBesidePlugin().c_str(),
                        RTLD_NOW | RTLD_LOCAL);
  auto open =
      module ? reinterpret_cast<WebKitOpenFunction>(dlsym(module, kWebKitOpenSymbol)) : nullptr;
  if (module == nullptr) {
    reason = std::string("could not load ") + kModuleName;
  } else if (open == nullptr) {
    reason = std::string(kModuleName) + " has no entry point";
  } else {
    WebKitHost host;
    host.log = writeModuleLine;
    host.dataDirectory = dataDirectory_.value_or(appendPathComponent(dataDirectory(), "webkit"));
    // Not in /tmp, where a killed run would leave it: cleared at each start instead.
    host.cacheDirectory = appendPathComponent(cacheDirectory(), "webkit");
    host.extraCaFile = extraTrustFile();
    // The cookies are whole logins: earlier versions left them readable by all.
    if (!makePrivateFolder(host.dataDirectory) ||
        !makePrivateFile(appendPathComponent(host.dataDirectory, kCookiesFileName)) ||
        !makeEmptyPrivateFolder(host.cacheDirectory)) {
      reason = "no folder for web data";
    } else {
      backend_ = open(&host, &reason);
    }
  }
  if (backend_ == nullptr) {
    failure_ = fillLogLine("web windows unavailable: %@", {logValue(std::string_view(reason))});
    logLine(*failure_);
  }
  return backend_;
}

BrowserWindowLoad WebKitWindows::open(const std::string& name,
                                      std::weak_ptr<BrowserWindowOwner> owner) {
  WebKitBackend* windows = backend();
  if (windows == nullptr) return {nullptr, *failure_};
  BrowserWindowLoad load = windows->open(name, std::move(owner));
  if (load.window == nullptr) logLine("web window resource could not be loaded");
  return load;
}

void WebKitWindows::deleteAllCookies() {
  QueueHold hold;
  WebKitBackend* cookies = backend();
  if (cookies != nullptr && !cookies->deleteAllCookies(kCookieWait)) {
    logLine("deleting web cookies timed out");
  }
}

void WebKitWindows::deleteCookiesForURL(const std::string& url) {
  QueueHold hold;
  WebKitBackend* cookies = backend();
  if (cookies != nullptr && !cookies->deleteCookiesForURL(url, kCookieWait)) {
    logLine("deleting web cookies timed out");
  }
}

}  // namespace parlevo
