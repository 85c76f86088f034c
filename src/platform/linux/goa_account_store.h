#pragma once

#include "platform/account_store.h"

namespace parlevo {

// GNOME Online Accounts on the session bus. Main thread; completions arrive on the
// main thread while the host pumps the default main context.
class GoaAccountStore final : public AccountStore {
 public:
  bool isAvailable() override;
  void requestAccessToAccounts(const std::string& accountType,
                               const std::optional<nlohmann::json>& options,
                               std::function<void(AccountAccess)> completion) override;
  void requestAccessToken(const SystemAccount& account, const std::string& serviceType,
                          std::function<void(AccountToken)> completion) override;
};

}  // namespace parlevo
