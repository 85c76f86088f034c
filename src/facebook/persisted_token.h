#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "facebook/facebook_authentication_token.h"

namespace parlevo {

// The last reported token, kept across runs: its text in the credential store, its
// expiry and permission text in the defaults store. A write keeps the token here, in
// memory, at once and stores its text without waiting; the defaults entries follow
// only once the credential store has kept the text. When it cannot, nothing is
// persisted and the token stays here for the rest of the run, so that later clients
// sharing this object still revive it. Main thread.
class PersistedToken {
 public:
  PersistedToken();
  void write(const FacebookAuthenticationToken& token);
  // The token in hand while a write is pending, else the stored token, else the one
  // kept for this run; absent without a token text or a permission entry.
  std::optional<FacebookAuthenticationToken> read();
  // Removes every entry, and the token kept for this run; a pending write then
  // leaves nothing behind.
  void remove();
  // Runs `then` once no write is pending any more (kept or refused): at once when
  // none is.
  void whenWritten(std::function<void()> then);

 private:
  struct State;
  // Shared with the pending write's completion, which may come after this object.
  std::shared_ptr<State> state_;
};

}  // namespace parlevo
