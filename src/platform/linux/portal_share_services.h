#pragma once

#include "platform/share_services.h"

namespace parlevo {

// Share services carried by xdg-desktop-portal on the session bus. Main thread; the
// outcome arrives on the main thread while the host pumps the default main context.
class PortalShareServices final : public ShareServices {
 public:
  bool isAvailable() override;
  bool canPerformWithItems(const std::string& serviceName,
                           const std::vector<ShareItem>& items) override;
  void performWithItems(const std::string& serviceName, const std::vector<ShareItem>& items,
                        std::shared_ptr<ShareServiceDelegate> delegate) override;
};

}  // namespace parlevo
