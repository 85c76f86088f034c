/*
 * Runs a dialog through the browser flow and reports its end to the host as a queued message. The
 * state goes out inside the redirect address and is taken off the answer again, so the game sees
 * its own address with the service's parameters.
 */
#include "facebook/facebook_browser_dialog.h"

#include "host/host_message.h"
#include "host/message_names.h"

namespace parlevo {

namespace {

// The query without its "state" pairs, which are the listener's, not the service's.
std::string withoutState(const std::string& query) {
  std::string kept;
  size_t start = 0;
  // With "a=1&state=x&b=2" the result is "a=1&b=2", while "state_id=3" would be kept. Empty pairs
  // are dropped, so a trailing & leaves no trace.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    if (!pair.empty() && pair != "state" && !pair.starts_with("state=")) {
      kept += (kept.empty() ? "" : "&") + pair;
    }
    start = end + 1;
  }
  return kept;
}

}  // namespace

std::string FacebookBrowserDialog::pageAddress(const std::string& answerAddress,
                                               const std::string& state) {
  return page_(answerAddress + "?state=" + state);
}

bool FacebookBrowserDialog::owns(const BrowserAnswer& answer, const std::string& state) const {
  return !redirectUrl_.empty() && BrowserFlow::owns(answer, state);
}

void FacebookBrowserDialog::answered(const BrowserAnswer& answer, const std::string&) {
  queueHostMessage(messages::facebook::kReceiver, messages::facebook::kDialogFinishedWithUrl,
                   answeredAddress(redirectUrl_, {withoutState(answer.query), answer.fragment}));
}

void FacebookBrowserDialog::ended(BrowserFlowEnd end, const std::string& description) {
  // Only a browser that did not open passes on its description; the other ends read "canceled".
  queueHostMessage(messages::facebook::kReceiver, messages::facebook::kDialogFailed,
                   end == BrowserFlowEnd::NotOpened ? description : "canceled");
}

}  // namespace parlevo
