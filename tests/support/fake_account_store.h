/*
 * Stands in for the system's accounts by recording each request with its completion and answering
 * none by itself. A test takes the waiting requests out and calls their completions when it wants
 * the answer to come. One mutex guards the lists and the counting, so requests may come from
 * several threads. The public fields are plain, so a test touches them while no other thread is
 * calling in.
 */
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/account_store.h"

namespace parlevo::testing {

// Keeps every request; the test plays each completion, as a back end does, on the main
// thread or through the main queue's postCallback from another.
class FakeAccountStore final : public AccountStore {
 public:
  struct AccessRequest {
    std::string accountType;
    std::optional<nlohmann::json> options;
    std::function<void(AccountAccess)> completion;
  };
  struct TokenRequest {
    SystemAccount account;
    std::string serviceType;
    std::function<void(AccountToken)> completion;
  };

  bool isAvailable() override {
    std::lock_guard lock(mutex_);
    ++availabilityChecks;
    return available;
  }
  void prepareAvailability() override {
    std::lock_guard lock(mutex_);
    ++availabilityPreparations;
  }
  void requestAccessToAccounts(const std::string& accountType,
                               const std::optional<nlohmann::json>& options,
                               std::function<void(AccountAccess)> completion) override {
    std::lock_guard lock(mutex_);
    accessRequests_.push_back({accountType, options, std::move(completion)});
  }
  void requestAccessToken(const SystemAccount& account, const std::string& serviceType,
                          std::function<void(AccountToken)> completion) override {
    std::lock_guard lock(mutex_);
    tokenRequests_.push_back({account, serviceType, std::move(completion)});
  }

  std::vector<AccessRequest> takeAccessRequests() {
    std::lock_guard lock(mutex_);
    // The exchange empties the list, so a request is handed out once. Completions then run outside
    // the lock, and one that makes a new request does not block on the mutex.
    return std::exchange(accessRequests_, {});
  }
  std::vector<TokenRequest> takeTokenRequests() {
    std::lock_guard lock(mutex_);
    return std::exchange(tokenRequests_, {});
  }

  bool available = true;
  int availabilityChecks = 0;
  int availabilityPreparations = 0;

 private:
  std::mutex mutex_;
  std::vector<AccessRequest> accessRequests_;
  std::vector<TokenRequest> tokenRequests_;
};

}  // namespace parlevo::testing
