#pragma once

#include "platform/account_store.h"

namespace parlevo {

class DefaultContext;

// GNOME Online Accounts on the session bus. Main thread. The replies arrive on the
// default-context thread (the one that iterates `context`); the completions, as
// platform callbacks of the main queue, on the main thread.
class GoaAccountStore final : public AccountStore {
 public:
  explicit GoaAccountStore(DefaultContext& context);
  bool isAvailable() override;
  void prepareAvailability() override;
  void requestAccessToAccounts(const std::string& accountType,
                               const std::optional<nlohmann::json>& options,
                               std::function<void(AccountAccess)> completion) override;
  void requestAccessToken(const SystemAccount& account, const std::string& serviceType,
                          std::function<void(AccountToken)> completion) override;

 private:
  DefaultContext& context_;
};

}  // namespace parlevo
