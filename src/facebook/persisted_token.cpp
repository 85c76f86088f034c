#include "facebook/persisted_token.h"

#include <chrono>
#include <variant>

#include "platform/credential_store.h"
#include "platform/defaults_store.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// The token's key predates the others' pattern; older installations kept the text
// under it in the defaults store.
constexpr const char* kTokenKey = "FBAStoreccessToken";
constexpr const char* kExpiryKey = "FBStoreTokenExpiry";
constexpr const char* kPermissionsKey = "FBStoreAccessPermissions";

void removeStoredEntries() {
  platform().credentials->remove(kTokenKey);
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kTokenKey);
  defaults.removeObjectForKey(kExpiryKey);
  defaults.removeObjectForKey(kPermissionsKey);
}

bool sameToken(const std::optional<FacebookAuthenticationToken>& a,
               const FacebookAuthenticationToken& b) {
  return a && a->authenticationToken() == b.authenticationToken() && a->expiry() == b.expiry() &&
         a->permissions() == b.permissions();
}

}  // namespace

void PersistedToken::write(const FacebookAuthenticationToken& token) {
  if (sameToken(lastStored_, token)) return;
  lastStored_.reset();
  if (!platform().credentials->store(kTokenKey, token.authenticationToken())) {
    // Never leave entries that a later run would pair with an older token.
    removeStoredEntries();
    keptForThisRun_ = token;
    logLine(
        "could not keep the access token in the credential store; it is kept for this run only");
    return;
  }
  keptForThisRun_.reset();
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kTokenKey);
  std::optional<DefaultsValue> expiry;
  if (token.expiry()) expiry = *token.expiry();
  defaults.setObject(expiry, kExpiryKey);
  std::optional<DefaultsValue> permissions;
  if (token.permissions()) permissions = *token.permissions();
  defaults.setObject(permissions, kPermissionsKey);
  lastStored_ = token;
}

std::optional<FacebookAuthenticationToken> PersistedToken::read() {
  lastStored_.reset();
  DefaultsStore& defaults = *platform().defaults;
  std::optional<std::string> text = platform().credentials->lookup(kTokenKey);
  // A text from the older defaults entry must be written again, into the right store.
  bool storedAsWritten = text.has_value();
  if (!text) text = defaults.stringForKey(kTokenKey);
  std::optional<std::string> permissions = defaults.stringForKey(kPermissionsKey);
  if (!text || !permissions) return keptForThisRun_;
  FacebookAuthenticationToken token(std::move(*text), 0, std::move(permissions));
  // The stored moment comes back as it was. An entry that is not a date is never
  // written by us: treat the token as expired rather than as never expiring.
  if (auto expiry = defaults.objectForKey(kExpiryKey)) {
    if (auto* moment = std::get_if<std::chrono::system_clock::time_point>(&*expiry)) {
      token.setExpiry(*moment);
    } else {
      token.setExpiry(std::chrono::system_clock::time_point::min());
      storedAsWritten = false;
    }
  }
  if (storedAsWritten) lastStored_ = token;
  return token;
}

void PersistedToken::remove() {
  lastStored_.reset();
  keptForThisRun_.reset();
  removeStoredEntries();
}

}  // namespace parlevo
