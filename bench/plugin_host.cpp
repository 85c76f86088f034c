/*
 * Drives the plug-in through its exported functions and collects what it sends to the recording
 * bridge. Callers make a call, then pump frame by frame until enough messages have arrived or time
 * runs out. The emulator helpers at the end are separate and use curl to send control requests
 * over plain HTTP.
 */
#include "plugin_host.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace parlevo::bench {

namespace {

template <class F>
void bind(void* handle, F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  if (f == nullptr) throw std::runtime_error(std::string("the plug-in does not export ") + name);
}

// curl treats a return value other than the number of bytes it offered as a write error and aborts
// the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

PluginHost::PluginHost(const char* plugin, const char* bridgePath)
    : plugin_(dlopen(plugin, RTLD_NOW | RTLD_LOCAL)) {
  if (plugin_ == nullptr) throw std::runtime_error(dlerror());
  bind(plugin_, facebookInit, "_facebookInit");
  bind(plugin_, facebookShowDialog, "_facebookShowDialog");
  bind(plugin_, twitterPostImage, "_twitterPostImage");
  bind(plugin_, pump, "_parlevoPump");
  // When the plug-in opens the same file later, dlopen hands it this module.
  void* bridge = dlopen(bridgePath, RTLD_NOW);
  if (bridge == nullptr) throw std::runtime_error(dlerror());
  testing::RecordedMessages* (*recorded)() = nullptr;
  bind(bridge, recorded, "parlevoRecordedMessages");
  messages_ = recorded();
}

// Returns everything recorded so far and leaves the record empty. That may be fewer than `count`
// after a timeout, or more when one pump delivers several. With a count of 0 it returns without
// pumping.
testing::RecordedMessages PluginHost::pumpForMessages(size_t count,
                                                      std::chrono::milliseconds timeout,
                                                      std::chrono::microseconds frame,
                                                      const std::function<void()>& eachFrame) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (messages_->size() < count && std::chrono::steady_clock::now() < deadline) {
    pump();
    if (eachFrame) eachFrame();
    // Checked again so that no frame is slept away once the last message is in.
    if (messages_->size() < count) std::this_thread::sleep_for(frame);
  }
  return std::exchange(*messages_, {});
}

void PluginHost::pumpFor(std::chrono::milliseconds span, std::chrono::microseconds frame) {
  auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pump();
    std::this_thread::sleep_for(frame);
  }
}

std::string emulatorHost() {
  const char* host = std::getenv("PARLEVO_BENCH_EMULATOR");
  if (host == nullptr || *host == '\0') {
    throw std::runtime_error("PARLEVO_BENCH_EMULATOR is not set: run bench/run-windows");
  }
  return host;
}

std::string emulatorControl(const std::string& method, const std::string& target,
                            const std::string& body) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("no curl handle");
  std::string url = "http://" + emulatorHost() + target;
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  // curl keeps the pointer and does not copy the text; `body` outlives the transfer below, as it
  // must.
  if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode result = curl_easy_perform(curl);
  // Stays 0 when no response arrived, which the check below also rejects.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Freed before the check, so the handle is released on failure too.
  curl_easy_cleanup(curl);
  if (result != CURLE_OK || status != 200) {
    throw std::runtime_error("emulator control call failed: " + method + " " + target);
  }
  return answer;
}

}  // namespace parlevo::bench
