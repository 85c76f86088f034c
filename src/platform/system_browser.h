#pragma once

#include <functional>
#include <optional>
#include <string>

namespace parlevo {

// The desktop's own web browser, outside the process. Main thread.
class SystemBrowser {
 public:
  virtual ~SystemBrowser() = default;
  // Hands `url` to the browser as one argument, never through a shell. `handedOver` is
  // called once, later, on the main thread as a platform callback of the main queue:
  // with no text when the browser took the address, else with why it could not.
  virtual void open(const std::string& url,
                    std::function<void(std::optional<std::string> failure)> handedOver) = 0;
};

}  // namespace parlevo
