/*
 * Loads the built plug-in, binds its exported functions and plays the host's frames by calling its
 * pump again and again with a sleep between. The plug-in and this harness open the same bridge
 * module, so `delivered_` points at the very list the bridge records into. Log capture works apart
 * from that: it turns the whole process's standard error into a file and reads the plug-in's lines
 * back from it.
 */
#include "plugin_host_harness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace parlevo::testing {

namespace {

// F is deduced from the function pointer passed in, so the symbol is cast to the signature
// declared there. A missing symbol throws while binding rather than crashing at the first call.
template <class F>
void bind(void* handle, F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  if (f == nullptr) throw std::runtime_error(std::string("missing ") + name);
}

// Where the plug-in looks for the bridge: the player layout beside this executable.
std::string bridgePath() {
  // For /build/flow the result is /build/flow_Data/Plugins/VossMonoBridgeMac.bundle.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  return (exe.parent_path() / (exe.stem().string() + "_Data") / "Plugins" /
          "VossMonoBridgeMac.bundle")
      .string();
}

}  // namespace

PluginHost::PluginHost(const std::string& path)
    : plugin_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (plugin_ == nullptr) throw std::runtime_error(dlerror());
  bind(plugin_, queueHostMessage, "UnitySendMessage");
  bind(plugin_, pump, "_parlevoPump");
  bind(plugin_, setSetting, "_parlevoSetSetting");
  bind(plugin_, facebookInit, "_facebookInit");
  bind(plugin_, facebookLogin, "_facebookLogin");
  bind(plugin_, facebookGetAccessToken, "_facebookGetAccessToken");
  bind(plugin_, facebookShowDialog, "_facebookShowDialog");
  bind(plugin_, sharingFetchAccountsWithAccountType, "_sharingFetchAccountsWithAccountType");
  bind(plugin_, sharingPerformRequestWithAccount, "_sharingPerformRequestWithAccount");
  bind(plugin_, sharingCanShareItems, "_sharingCanShareItems");
  bind(plugin_, sharingShareItems, "_sharingShareItems");
  bind(plugin_, sharingSharingArrayFromItems, "_sharingSharingArrayFromItems");
  bind(plugin_, twitterLogin, "_twitterLogin");
  bind(plugin_, twitterShowWebIntent, "_twitterShowWebIntent");
  bind(plugin_, twitterPostImage, "_twitterPostImage");
  // When the plug-in opens the same file later, dlopen hands it this module.
  void* bridge = dlopen(bridgePath().c_str(), RTLD_NOW);
  if (bridge == nullptr) throw std::runtime_error(dlerror());
  RecordedMessages* (*recorded)() = nullptr;
  bind(bridge, recorded, "parlevoRecordedMessages");
  delivered_ = recorded();
}

std::optional<std::string> PluginHost::accessToken() const {
  char* text = facebookGetAccessToken();
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  // The returned C string belongs to the caller and is released with free() once copied.
  free(text);
  return copy;
}

// Stops at the count or the time limit, whichever comes first, without saying which; the caller
// has to look at the messages.
void PluginHost::pumpUntil(size_t count, std::chrono::milliseconds limit,
                           const std::function<void()>& eachFrame,
                           std::chrono::microseconds frame) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (delivered_->size() < count && std::chrono::steady_clock::now() < deadline) {
    pump();
    if (eachFrame) eachFrame();
    if (delivered_->size() < count) std::this_thread::sleep_for(frame);
  }
}

RecordedMessages PluginHost::pumpForMessages(size_t count, std::chrono::milliseconds limit,
                                             const std::function<void()>& eachFrame,
                                             std::chrono::microseconds frame) const {
  pumpUntil(count, limit, eachFrame, frame);
  // A few more pumps bring in messages beyond `count`, so surplus ones show up in this result
  // instead of the next.
  for (int i = 0; i < 5; ++i) pump();
  return std::exchange(*delivered_, {});
}

void PluginHost::pumpFor(std::chrono::milliseconds span, std::chrono::microseconds frame) const {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pump();
    std::this_thread::sleep_for(frame);
  }
}

void PrintTo(const RecordedMessage& message, std::ostream* out) {
  *out << message.receiver << " " << message.method << " " << message.param.value_or("(null)");
}

LogCapture::LogCapture()
    : path_((std::filesystem::temp_directory_path() / ("parlevo-log." + std::to_string(getpid())))
                .string()) {
  int fd = open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  // Keeps the real standard error, which the destructor puts back.
  saved_ = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

LogCapture::~LogCapture() {
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::filesystem::remove(path_);
}

// Starts at `offset_`, so each call returns only lines added since the last.
std::vector<std::string> LogCapture::take() {
  std::ifstream in(path_);
  in.seekg(offset_);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The extra 1 is the newline getline drops: "abc" moves the offset by 4. Skipped lines count
    // too, or they would be read again.
    offset_ += static_cast<std::streamoff>(line.size() + 1);
    size_t tag = line.find(" parlevo[");
    if (tag == std::string::npos) continue;  // GTK's, WebKit's and other programs' chatter
    // Keeps the text after the first "] " past the tag: "x parlevo[12] hello" gives "hello".
    lines.push_back(line.substr(line.find("] ", tag) + 2));
  }
  return lines;
}

}  // namespace parlevo::testing
