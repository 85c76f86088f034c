/*
 * Chooses the message and its text for the end of an approval, and logs it on the way.
 */
#include "twitter/login_outcome.h"

#include <string_view>
#include <utility>

#include "host/message_names.h"
#include "support/log_line.h"

namespace parlevo {

LoginOutcome loginOutcome(bool denied, std::string url) {
  if (denied) {
    logLine("login failed");
    return {messages::twitter::kLoginFailed, ""};
  }
  std::string_view address = url;
  // Logged before the move below, since the view reads from url. Without "?" or "#" the whole
  // address is logged.
  logLine("login completed with url: %@",
          {logValue(address.substr(0, address.find_first_of("?#")))});
  return {messages::twitter::kLoginFinished, std::move(url)};
}

}  // namespace parlevo
