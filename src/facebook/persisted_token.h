#pragma once

#include <optional>

#include "facebook/facebook_authentication_token.h"

namespace parlevo {

// The last reported token, kept across runs: its text in the credential store, its
// expiry and permission text in the defaults store. When the credential store cannot
// keep the text, nothing is persisted and the token is kept here, in memory, for the
// rest of the run, so that later clients sharing this object still revive it.
// Main thread.
class PersistedToken {
 public:
  void write(const FacebookAuthenticationToken& token);
  // The stored token, else the one kept for this run; absent without a token text or
  // a permission entry.
  std::optional<FacebookAuthenticationToken> read();
  // Removes every entry, and the token kept for this run.
  void remove();

 private:
  // What the stores held when this object last read or wrote them: writing the same
  // token again is skipped, so a cached login costs no store round trips.
  std::optional<FacebookAuthenticationToken> lastStored_;
  std::optional<FacebookAuthenticationToken> keptForThisRun_;
};

}  // namespace parlevo
