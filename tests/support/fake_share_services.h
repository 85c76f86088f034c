#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/share_services.h"

namespace parlevo::testing {

// Share services by name, each answering whether it takes items with a fixed answer;
// the test plays the outcome through the delegate of a recorded share.
class FakeShareServices final : public ShareServices {
 public:
  struct Share {
    std::string serviceName;
    std::vector<ShareItem> items;
    std::shared_ptr<ShareServiceDelegate> delegate;
  };

  bool isAvailable() override { return available; }
  void prepareAvailability() override { ++availabilityPreparations; }
  bool canPerformWithItems(const std::string& serviceName,
                           const std::vector<ShareItem>& items) override {
    queried.emplace_back(serviceName, items);
    auto service = services.find(serviceName);
    return service != services.end() && service->second;
  }
  void performWithItems(const std::string& serviceName, const std::vector<ShareItem>& items,
                        std::shared_ptr<ShareServiceDelegate> delegate) override {
    if (services.count(serviceName) == 0) return;
    shares.push_back({serviceName, items, std::move(delegate)});
  }

  bool available = true;
  int availabilityPreparations = 0;
  std::map<std::string, bool> services;  // name -> can perform
  std::vector<std::pair<std::string, std::vector<ShareItem>>> queried;
  std::vector<Share> shares;
};

}  // namespace parlevo::testing
