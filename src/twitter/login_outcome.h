#pragma once

#include <string>

namespace parlevo {

// How a Twitter approval ended, as the game hears it: "loginFailed" with the empty text
// for a refusal, "loginFinished" with the whole callback address for an approval.
struct LoginOutcome {
  const char* method;
  std::string param;
};

// Writes the outcome's log line ("login failed", or "login completed with url: ..."
// with the address cut before its query and fragment, which carry the token and the
// verifier) and gives the outcome. Main thread.
LoginOutcome loginOutcome(bool denied, std::string url);

}  // namespace parlevo
