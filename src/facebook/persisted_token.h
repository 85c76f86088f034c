#pragma once

#include <memory>
#include <optional>
#include <string>

#include "facebook/facebook_authentication_token.h"

namespace parlevo {

// The last reported token, kept across runs: its text in the credential store, its
// expiry, permission text and application id in the defaults store. A write keeps the
// token here, in memory, at once; the keyring and the disk are written on the store
// queue, the defaults only once the credential store has kept the text, and the
// process's exit waits a bounded time for the writes handed to it. When it cannot, nothing
// is persisted and the token stays here for the rest of the run, so that later
// clients sharing this object still revive it. Main thread.
class PersistedToken {
 public:
  PersistedToken();
  void write(const FacebookAuthenticationToken& token, const std::optional<std::string>& appId);
  // The token in hand while the stores are being written, else the stored token, else
  // the one kept for this run; absent without a token text or a permission entry, and
  // when the token was kept for another application id (one kept without an id
  // revives for any).
  std::optional<FacebookAuthenticationToken> read(const std::optional<std::string>& appId);
  // What the last read answered for `appId` while this object has neither written nor
  // removed since, without a store round trip; else a read. A read that found no token
  // although the defaults name one is not kept: the keyring may not have answered.
  std::optional<FacebookAuthenticationToken> lastRead(const std::optional<std::string>& appId);
  // Removes every entry, and the token kept for this run; a pending write then
  // leaves nothing behind.
  void remove();

 private:
  std::optional<FacebookAuthenticationToken> readStores(const std::optional<std::string>& appId);

  struct State;
  // Shared with the store queue's work, which may end after this object.
  std::shared_ptr<State> state_;
};

}  // namespace parlevo
