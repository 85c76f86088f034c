#pragma once

#include "platform/system_browser.h"

namespace parlevo {

// The desktop's browser: `xdg-open` found on PATH (inside the Steam runtime, the
// runtime's own, which reaches the host's browser), else GIO's default handler for the
// address's scheme (through the OpenURI portal inside a Flatpak). Main thread.
class DesktopBrowser final : public SystemBrowser {
 public:
  void open(const std::string& url,
            std::function<void(std::optional<std::string> failure)> handedOver) override;
};

}  // namespace parlevo
