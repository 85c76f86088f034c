#pragma once

#include "platform/share_services.h"

namespace parlevo {

class DefaultContext;

// Share services carried by xdg-desktop-portal on the session bus. Main thread. The
// portal's answers arrive on the default-context thread (the one that iterates
// `context`); the outcome, as a platform callback of the main queue, on the main thread.
class PortalShareServices final : public ShareServices {
 public:
  explicit PortalShareServices(DefaultContext& context);
  bool isAvailable() override;
  void prepareAvailability() override;
  bool canPerformWithItems(const std::string& serviceName,
                           const std::vector<ShareItem>& items) override;
  void performWithItems(const std::string& serviceName, const std::vector<ShareItem>& items,
                        std::shared_ptr<ShareServiceDelegate> delegate) override;

 private:
  DefaultContext& context_;
};

}  // namespace parlevo
