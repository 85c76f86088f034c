/*
 * Runs a browser approval that is recognised by its request token instead of the flow's state. The
 * authorize page is handed out unchanged, an answer is claimed by comparing its token, and the
 * result goes to the host as one queued message. Approval and refusal share loginOutcome.
 */
#include "twitter/twitter_browser_login.h"

#include <optional>

#include "host/host_message.h"
#include "host/message_names.h"
#include "support/flow_state.h"
#include "support/url_decoding.h"
#include "twitter/login_outcome.h"

namespace parlevo {

namespace {

// Twitter sends the request token back under "denied" when the user refused.
std::optional<std::string> deniedToken(const FormFields& fields) {
  return onlyField(fields, "denied");
}

}  // namespace

std::string TwitterBrowserLogin::pageAddress(const std::string&, const std::string&) {
  return authorizeUrl_;
}

bool TwitterBrowserLogin::owns(const BrowserAnswer& answer, const std::string&) const {
  const FormFields fields = formFields(answer.query);
  // A refusal names the token under "denied", so that is tried first. A repeated field counts as
  // absent.
  std::optional<std::string> token = deniedToken(fields);
  if (!token) token = onlyField(fields, "oauth_token");
  // The whole token must match; an empty request token owns no answer.
  return token && matchesFlowState(requestToken_, *token);
}

void TwitterBrowserLogin::answered(const BrowserAnswer& answer, const std::string& answerAddress) {
  // Here only the presence of "denied" counts; its value is compared in owns().
  LoginOutcome outcome = loginOutcome(deniedToken(formFields(answer.query)).has_value(),
                                      answeredAddress(answerAddress, answer));
  queueHostMessage(messages::twitter::kReceiver, outcome.method, std::move(outcome.param));
}

void TwitterBrowserLogin::ended(BrowserFlowEnd end, const std::string& description) {
  // Only a page that did not open is a failure with a description; other ends count as canceled.
  if (end == BrowserFlowEnd::NotOpened) {
    queueHostMessage(messages::twitter::kReceiver, messages::twitter::kLoginFailed, description);
  } else {
    queueHostMessage(messages::twitter::kReceiver, messages::twitter::kLoginCanceled, "");
  }
}

}  // namespace parlevo
