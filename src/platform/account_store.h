#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace parlevo {

// One account of the system store, as a grant listed it.
struct SystemAccount {
  std::string identifier;   // the store's own handle for it
  std::string accountType;  // the type it was listed under
  std::string username;
  bool canSign = false;  // the store hands out a bearer token for it

  bool operator==(const SystemAccount&) const = default;
};

struct AccountStoreError {
  std::string localizedDescription;  // for the game
  std::string fullDescription;       // for the log: names the error as well
};

// The outcome of one access request.
struct AccountAccess {
  bool granted = false;
  std::optional<AccountStoreError> error;  // refusals only, and even then maybe absent
  std::vector<SystemAccount> accounts;     // grants only, in the store's order
};

// A bearer token, or why there is none.
struct AccountToken {
  std::optional<std::string> accessToken;
  std::string errorDescription;
};

// The user's online accounts as the system keeps them. Requests are made on the main
// thread; each gets exactly one completion, never inside the call, on the main thread:
// the back end hands it to the main queue's postCallback from whichever thread has it.
class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // Main thread, bounded to about a second: the store can be reached now or started
  // on demand.
  virtual bool isAvailable() = 0;
  // Main thread, without waiting for the answer: starts finding out what isAvailable
  // will answer, so that the call that needs it later finds it in hand.
  virtual void prepareAvailability() = 0;

  // The accounts of one type. The options are the store's to read.
  virtual void requestAccessToAccounts(const std::string& accountType,
                                       const std::optional<nlohmann::json>& options,
                                       std::function<void(AccountAccess)> completion) = 0;

  // A fresh token of a signing account, for requests to the named service.
  virtual void requestAccessToken(const SystemAccount& account, const std::string& serviceType,
                                  std::function<void(AccountToken)> completion) = 0;
};

}  // namespace parlevo
