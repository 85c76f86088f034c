/*
 * Keeps the accounts the system has granted, by account type, and uses them to send signed
 * requests. fetchAccountsWithAccountType fills accountsDictionary_ through accessCompleted;
 * performRequestWithAccountType then looks a user up there, obtains a token and passes the request
 * on to signed_request. A request for an account that was neither fetched nor set beforehand
 * therefore fails. Outcomes go back to the game as queued host messages.
 */
#include "sharing/sharing_manager.h"

#include <utility>

#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/platform.h"
#include "sharing/signed_request.h"
#include "support/json_text.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

using messages::sharing::kReceiver;

void requestFailed(std::string description) {
  queueHostMessage(kReceiver, messages::sharing::kRequestFailed, std::move(description));
}

}  // namespace

// A null result from init() is not final: the next call tries again. The static shared_ptr owns
// the instance, so callers only borrow the pointer.
SharingManager* SharingManager::sharedManager() {
  static std::shared_ptr<SharingManager> sharedSingleton;
  if (!sharedSingleton) sharedSingleton = init();
  return sharedSingleton.get();
}

std::shared_ptr<SharingManager> SharingManager::init() {
  AccountStore* store = platform().accounts;
  if (store == nullptr || !store->isAvailable()) {
    // Verbatim from the first platform, OS X and all: games look for this very line.
    logLine(
        "not on OS X version 10.8.2 or greater with a 64bit binary. Accounts features disabled");
    return nullptr;
  }
  // The constructor is private, which rules out std::make_shared. Ownership by a shared_ptr is
  // required, because shared_from_this is used later.
  return std::shared_ptr<SharingManager>(new SharingManager());
}

void SharingManager::prepare() {
  if (platform().accounts != nullptr) platform().accounts->prepareAvailability();
  if (platform().shares != nullptr) platform().shares->prepareAvailability();
}

void SharingManager::fetchAccountsWithAccountType(const std::string& accountType,
                                                  const std::optional<nlohmann::json>& options) {
  // The store needs no null check, as init() makes an instance only after finding one. Capturing
  // self keeps the manager alive until the store has answered.
  platform().accounts->requestAccessToAccounts(
      accountType, options, [self = shared_from_this(), accountType](AccountAccess access) {
        self->accessCompleted(accountType, std::move(access));
      });
}

// A refusal leaves accountsDictionary_ as it was, so accounts granted earlier for this type stay
// usable. A grant replaces the whole list for the type, even with an empty one, and the game then
// receives "[]".
void SharingManager::accessCompleted(const std::string& accountType, AccountAccess access) {
  if (!access.granted) {
    // The log gets the full description, while the game gets the localized one.
    logLine("error authorizing accounts: %@",
            {logValue(access.error ? std::optional(access.error->fullDescription) : std::nullopt)});
    queueHostMessage(kReceiver, messages::sharing::kAccessDenied,
                     access.error ? access.error->localizedDescription : "unknown error");
    return;
  }
  // The names are collected before the accounts are moved into the dictionary on the next step.
  nlohmann::json usernames = nlohmann::json::array();
  for (const auto& account : access.accounts) usernames.push_back(account.username);
  accountsDictionary_[accountType] = std::move(access.accounts);
  queueHostMessage(kReceiver, messages::sharing::kAccessGranted, JSONStringFromObject(usernames));
}

// The search resumes in the input after each match, so inserted text is never scanned again,
// although it contains the searched text itself. "com.apple.twitter" becomes
// "com.apple.social.twitter", and an already rewritten type would gain a second ".social".
std::string SharingManager::serviceTypeForAccountType(const std::string& accountType) {
  // Verbatim from the first platform: games send its account types and rely on the rewrite.
  static constexpr std::string_view kFrom = "com.apple";
  static constexpr std::string_view kTo = "com.apple.social";
  std::string out;
  size_t start = 0;
  for (size_t at = accountType.find(kFrom); at != std::string::npos;
       at = accountType.find(kFrom, start)) {
    out.append(accountType, start, at - start).append(kTo);
    start = at + kFrom.size();
  }
  return out.append(accountType, start);
}

// Matches type and name exactly, letter case included, and returns a copy of the first account
// that fits. A missing type or name finds nothing.
std::optional<SystemAccount> SharingManager::accountNamed(
    const std::optional<std::string>& accountType,
    const std::optional<std::string>& username) const {
  if (!accountType || !username) return std::nullopt;
  auto entry = accountsDictionary_.find(*accountType);
  if (entry == accountsDictionary_.end()) return std::nullopt;
  for (const auto& account : entry->second) {
    if (account.username == *username) return account;
  }
  return std::nullopt;
}

void SharingManager::performRequestWithAccountType(
    const std::optional<std::string>& accountType, const std::optional<std::string>& username,
    const std::optional<std::string>& url, int32_t requestMethod,
    const std::optional<nlohmann::json>& parameters) {
  // signedRequest uses this number as an array index without checking it, so it has to be refused
  // here.
  if (!isSupportedRequestMethod(requestMethod)) {
    requestFailed("unsupported request method " + std::to_string(requestMethod));
    return;
  }
  const auto account = accountNamed(accountType, username);
  if (!account) {
    requestFailed(fillLogLine("could not find account with username %@ and account type %@",
                              {username.value_or("(null)"), accountType.value_or("(null)")}));
    return;
  }
  // A password would travel to whatever host the game names.
  if (!account->canSign) {
    requestFailed(fillLogLine("account %@ cannot sign requests", {account->username}));
    return;
  }
  if (!url || !isHttpsAddress(*url)) {
    requestFailed("refusing to send account credentials to a non-https address");
    return;
  }
  // accountType is known to be present, since accountNamed finds nothing without it. The callback
  // captures copies and not the manager, so the request can finish independently of it.
  platform().accounts->requestAccessToken(
      *account, serviceTypeForAccountType(*accountType),
      [address = *url, requestMethod, parameters](AccountToken token) {
        if (!token.accessToken) {
          requestFailed(std::move(token.errorDescription));
          return;
        }
        performSignedRequest(signedRequest(address, requestMethod, parameters, *token.accessToken));
      });
}

const SharingManager::AccountsDictionary& SharingManager::accountsDictionary() const {
  return accountsDictionary_;
}

// Replaces the accounts of every type at once; nothing is merged.
void SharingManager::setAccountsDictionary(AccountsDictionary accounts) {
  accountsDictionary_ = std::move(accounts);
}

}  // namespace parlevo
