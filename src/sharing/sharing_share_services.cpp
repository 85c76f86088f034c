// SharingManager's share class operations and the delegate the share services report to.
#include <memory>

#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/platform.h"
#include "sharing/sharing_manager.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

using messages::sharing::kReceiver;

// One per share; it only carries what the outcome names.
class ShareDelegate final : public ShareServiceDelegate {
 public:
  // Holds its own copies, because the outcome can arrive after the caller's arguments are gone.
  ShareDelegate(std::string serviceName, std::vector<ShareItem> items)
      : serviceName_(std::move(serviceName)), items_(std::move(items)) {}
  void didShareItems() override {
    SharingManager::sharingServiceDidShareItems(serviceName_, items_);
  }
  void didFailToShareItems(const std::string& description) override {
    SharingManager::sharingServiceDidFailToShareItems(serviceName_, items_, description);
  }

 private:
  std::string serviceName_;
  std::vector<ShareItem> items_;
};

// Asks again at each call, so a service that becomes available later is picked up. The answer may
// take the bounded wait of isAvailable, and each refusal writes the log line.
ShareServices* availableShareServices() {
  ShareServices* shares = platform().shares;
  if (shares == nullptr || !shares->isAvailable()) {
    // Verbatim from the first platform, OS X and all: games look for this very line.
    logLine("Not running on OS X 10.8 or later os sharing disabled");
    return nullptr;
  }
  return shares;
}

}  // namespace

// Availability is asked before the name is looked at, so the log line appears even when no name
// was given. A missing name gives false without reaching the service.
bool SharingManager::canShareItems(const std::vector<ShareItem>& items,
                                   const std::optional<std::string>& serviceName) {
  ShareServices* shares = availableShareServices();
  return shares != nullptr && serviceName && shares->canPerformWithItems(*serviceName, items);
}

void SharingManager::shareItems(const std::vector<ShareItem>& items,
                                const std::optional<std::string>& serviceName) {
  ShareServices* shares = availableShareServices();
  // Without services or a name the call ends here, and no outcome message is queued.
  if (shares == nullptr || !serviceName) return;
  // The service receives shared ownership of the delegate, which nothing else here holds. Letting
  // go of it before the outcome call would lose the report.
  shares->performWithItems(*serviceName, items,
                           std::make_shared<ShareDelegate>(*serviceName, items));
}

// The service name and items are not passed on: the message text is empty, so a game with several
// shares under way cannot tell from it which one finished.
void SharingManager::sharingServiceDidShareItems(const std::string&,
                                                 const std::vector<ShareItem>&) {
  queueHostMessage(kReceiver, messages::sharing::kDidShareItems, "");
}

// Only the error description reaches the game; the name and items are dropped here too.
void SharingManager::sharingServiceDidFailToShareItems(const std::string&,
                                                       const std::vector<ShareItem>&,
                                                       const std::string& errorDescription) {
  queueHostMessage(kReceiver, messages::sharing::kDidFailToShareItems, errorDescription);
}

}  // namespace parlevo
