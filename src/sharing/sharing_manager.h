#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/account_store.h"
#include "platform/share_services.h"

namespace parlevo {

// The front end of the system accounts, account-signed requests and share services.
// The instance exists only where the system has an account store; the share
// operations are class operations and work without it. Called on the main thread,
// except where stated.
class SharingManager : public std::enable_shared_from_this<SharingManager> {
 public:
  using AccountsDictionary = std::map<std::string, std::vector<SystemAccount>>;

  // The process-wide instance, made on first use; null (after a log line, at every
  // attempt) while the system has no account store.
  static SharingManager* sharedManager();
  // A new manager, or null without an account store.
  static std::shared_ptr<SharingManager> init();
  // Without waiting: what the first accounts and share calls need to know of the
  // system's services is asked now, so that those calls find it in hand.
  static void prepare();

  // Asks the store for the accounts of a type; the outcome arrives as
  // "accessGrantedForAccountsWithUsernames" or "accessDeniedToAccounts".
  void fetchAccountsWithAccountType(const std::string& accountType,
                                    const std::optional<nlohmann::json>& options);

  // Every "com.apple" becomes "com.apple.social", in one pass. Any thread.
  static std::string serviceTypeForAccountType(const std::string& accountType);

  // Sends a request signed by a granted account; the outcome arrives as
  // "requestSucceeded" or "requestFailedWithError".
  void performRequestWithAccountType(const std::optional<std::string>& accountType,
                                     const std::optional<std::string>& username,
                                     const std::optional<std::string>& url, int32_t requestMethod,
                                     const std::optional<nlohmann::json>& parameters);

  static bool canShareItems(const std::vector<ShareItem>& items,
                            const std::optional<std::string>& serviceName);
  // The outcome arrives as "didShareItems" or "didFailToShareItems".
  static void shareItems(const std::vector<ShareItem>& items,
                         const std::optional<std::string>& serviceName);

  // The share services' outcome, queued like every other message: a bounded wait of
  // another exported call may run the callback that reports it.
  static void sharingServiceDidShareItems(const std::string& serviceName,
                                          const std::vector<ShareItem>& items);
  static void sharingServiceDidFailToShareItems(const std::string& serviceName,
                                                const std::vector<ShareItem>& items,
                                                const std::string& errorDescription);

  const AccountsDictionary& accountsDictionary() const;
  void setAccountsDictionary(AccountsDictionary accounts);

 private:
  SharingManager() = default;
  void accessCompleted(const std::string& accountType, AccountAccess access);
  std::optional<SystemAccount> accountNamed(const std::optional<std::string>& accountType,
                                            const std::optional<std::string>& username) const;

  AccountsDictionary accountsDictionary_;
};

}  // namespace parlevo
