/*
 * Logs in through the browser flow and hands the outcome to the client, which it holds weakly. A
 * client that is already gone makes both endings do nothing.
 */
#include "facebook/facebook_browser_login.h"

#include "facebook/facebook.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/login_address.h"
#include "host/agent_settings.h"

namespace parlevo {

std::string FacebookBrowserLogin::pageAddress(const std::string& answerAddress,
                                              const std::string& state) {
  // The state is added to the authorize page's own query, not to the redirect address.
  std::string url = endpoints::facebookAuthorize(appId_, permissions_, answerAddress);
  if (reauthenticate_) url += "&auth_type=reauthenticate";
  return url + "&state=" + state;
}

void FacebookBrowserLogin::answered(const BrowserAnswer& answer, const std::string& answerAddress) {
  // The answer is put back into a full address first, because loginAnswer takes the token, seconds
  // and error from one.
  const LoginAnswer cut = loginAnswer(answeredAddress(answerAddress, answer));
  if (auto client = parent_.lock()) {
    // The token is stored with the permissions that were requested, which later freshness checks
    // compare against.
    client->setAccessToken(cut.token, cut.seconds, permissions_, cut.error);
  }
}

void FacebookBrowserLogin::ended(BrowserFlowEnd end, const std::string& description) {
  std::shared_ptr<Facebook> client = parent_.lock();
  if (!client) return;
  switch (end) {
    case BrowserFlowEnd::NotOpened:
      client->notifyDelegateForToken(std::nullopt, description);
      break;
    case BrowserFlowEnd::TimedOut:
      // The timeout is read when the flow ends, so the text gives the setting of that moment.
      client->notifyDelegateForToken(
          std::nullopt, "the time for the login ran out: no answer came from the browser within " +
                            std::to_string(agentSettings().browserTimeout.count()) + " seconds");
      break;
    case BrowserFlowEnd::Replaced:
      client->notifyDelegateForToken(std::nullopt, "cancelled");
      break;
  }
}

}  // namespace parlevo
