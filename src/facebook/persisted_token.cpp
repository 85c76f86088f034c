#include "facebook/persisted_token.h"

#include <chrono>
#include <utility>
#include <variant>
#include <vector>

#include "facebook/persisted_token_keys.h"
#include "platform/credential_store.h"
#include "platform/defaults_store.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// The token's key predates the others' pattern; older installations kept the text
// under it in the defaults store.
using persisted_token_keys::kToken;

void removeStoredEntries() {
  platform().credentials->remove(kToken);
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kToken);
  defaults.removeObjectForKey(persisted_token_keys::kExpiry);
  defaults.removeObjectForKey(persisted_token_keys::kPermissions);
}

void writeDefaults(const FacebookAuthenticationToken& token) {
  DefaultsStore& defaults = *platform().defaults;
  defaults.removeObjectForKey(kToken);
  std::optional<DefaultsValue> expiry;
  if (token.expiry()) expiry = *token.expiry();
  defaults.setObject(expiry, persisted_token_keys::kExpiry);
  std::optional<DefaultsValue> permissions;
  if (token.permissions()) permissions = *token.permissions();
  defaults.setObject(permissions, persisted_token_keys::kPermissions);
}

bool sameToken(const std::optional<FacebookAuthenticationToken>& a,
               const FacebookAuthenticationToken& b) {
  return a && a->authenticationToken() == b.authenticationToken() && a->expiry() == b.expiry() &&
         a->permissions() == b.permissions();
}

}  // namespace

struct PersistedToken::State : std::enable_shared_from_this<State> {
  // What the stores held when this object last read or wrote them: writing the same
  // token again is skipped, so a cached login costs no store round trips.
  std::optional<FacebookAuthenticationToken> lastStored;
  // The token in hand: the one being written, or the one the store could not keep.
  std::optional<FacebookAuthenticationToken> keptForThisRun;
  // One write at a time, so that the store's items follow the order of the writes;
  // a write arriving meanwhile waits, and only the latest one does.
  std::optional<FacebookAuthenticationToken> writing;
  std::optional<FacebookAuthenticationToken> next;
  bool removedWhileWriting = false;
  // Waiting for the writes under way to end.
  std::vector<std::function<void()>> waiters;

  void start(FacebookAuthenticationToken token) {
    removedWhileWriting = false;
    std::string text = token.authenticationToken();
    writing = std::move(token);
    platform().credentials->storeAsync(
        kToken, std::move(text),
        [self = shared_from_this()](bool stored) { self->finished(stored); });
  }

  void finished(bool stored) {
    FacebookAuthenticationToken written = std::move(*writing);
    writing.reset();
    if (next) {
      // The later token wins; its own answer decides what the stores keep.
      FacebookAuthenticationToken later = std::move(*next);
      next.reset();
      start(std::move(later));
      return;
    }
    settle(stored, std::move(written));
    for (auto& then : std::exchange(waiters, {})) then();
  }

  void settle(bool stored, FacebookAuthenticationToken written) {
    if (removedWhileWriting) {
      // The item may have landed after the removal.
      if (stored) platform().credentials->remove(kToken);
      return;
    }
    if (!stored) {
      // Never leave entries that a later run would pair with an older token.
      removeStoredEntries();
      logLine(
          "could not keep the access token in the credential store; it is kept for this run "
          "only");
      return;
    }
    writeDefaults(written);
    keptForThisRun.reset();
    lastStored = std::move(written);
  }
};

PersistedToken::PersistedToken() : state_(std::make_shared<State>()) {}

void PersistedToken::write(const FacebookAuthenticationToken& token) {
  State& state = *state_;
  if (state.writing) {
    if (sameToken(state.keptForThisRun, token)) return;
    state.keptForThisRun = token;
    state.next = token;
    return;
  }
  if (sameToken(state.lastStored, token)) return;
  state.lastStored.reset();
  state.keptForThisRun = token;
  state.start(token);
}

std::optional<FacebookAuthenticationToken> PersistedToken::read() {
  State& state = *state_;
  if (state.writing) return state.keptForThisRun;
  state.lastStored.reset();
  DefaultsStore& defaults = *platform().defaults;
  std::optional<std::string> text = platform().credentials->lookup(kToken);
  // A text from the older defaults entry must be written again, into the right store.
  bool storedAsWritten = text.has_value();
  if (!text) text = defaults.stringForKey(kToken);
  std::optional<std::string> permissions =
      defaults.stringForKey(persisted_token_keys::kPermissions);
  if (!text || !permissions) return state.keptForThisRun;
  FacebookAuthenticationToken token(std::move(*text), 0, std::move(permissions));
  // The stored moment comes back as it was. An entry that is not a date is never
  // written by us: treat the token as expired rather than as never expiring.
  if (auto expiry = defaults.objectForKey(persisted_token_keys::kExpiry)) {
    if (auto* moment = std::get_if<std::chrono::system_clock::time_point>(&*expiry)) {
      token.setExpiry(*moment);
    } else {
      token.setExpiry(std::chrono::system_clock::time_point::min());
      storedAsWritten = false;
    }
  }
  if (storedAsWritten) state.lastStored = token;
  return token;
}

void PersistedToken::whenWritten(std::function<void()> then) {
  if (!state_->writing) {
    then();
    return;
  }
  state_->waiters.push_back(std::move(then));
}

void PersistedToken::remove() {
  State& state = *state_;
  state.lastStored.reset();
  state.keptForThisRun.reset();
  state.next.reset();
  if (state.writing) state.removedWhileWriting = true;
  removeStoredEntries();
}

}  // namespace parlevo
