/*
 * Loads the plug-in and the recording bridge, then hands out the recorded messages one at a time,
 * oldest first.
 */
#include "login_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace parlevo::bench {

LoginHost::LoginHost() {
  // Set before the plug-in is loaded, so it cannot see another name.
  setenv("PARLEVO_APP_NAME", ("webkit-bench-" + std::to_string(getpid())).c_str(), 1);
  plugin_ = dlopen(PARLEVO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  if (plugin_ == nullptr) throw std::runtime_error(dlerror());
  bind(init_, "_facebookInit");
  bind(login_, "_facebookLogin");
  bind(pump_, "_parlevoPump");
  // The same file the plug-in finds beside this program, so the same record.
  void* bridge = dlopen(PARLEVO_WEBKIT_BENCH_BRIDGE, RTLD_NOW);
  if (bridge == nullptr) throw std::runtime_error(dlerror());
  // The symbol is a function; the final parentheses call it, and the pointer to the record is what
  // is kept.
  delivered_ = reinterpret_cast<testing::RecordedMessages* (*)()>(
      dlsym(bridge, "parlevoRecordedMessages"))();
}

template <class F>
void LoginHost::bind(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(plugin_, name));
  if (f == nullptr) throw std::runtime_error(std::string("missing ") + name);
}

std::optional<testing::RecordedMessage> LoginHost::takeMessage() {
  if (delivered_->empty()) return std::nullopt;
  // Copied out first, because erasing the element would leave a reference to it dangling.
  testing::RecordedMessage first = delivered_->front();
  delivered_->erase(delivered_->begin());
  return first;
}

}  // namespace parlevo::bench
