#include "web/browser_flow.h"

#include <optional>

#include "support/flow_state.h"
#include "support/url_decoding.h"

namespace parlevo {

namespace {

// The one "state" field of the query and the fragment together; absent when there is
// none or more than one.
std::optional<std::string> answerState(const BrowserAnswer& answer) {
  FormFields fields = formFields(answer.query);
  FormFields inFragment = formFields(answer.fragment);
  fields.insert(fields.end(), inFragment.begin(), inFragment.end());
  return onlyField(fields, "state");
}

}  // namespace

std::string answeredAddress(const std::string& address, const BrowserAnswer& answer) {
  std::string answered = address;
  if (!answer.query.empty()) {
    answered += (answered.find('?') == std::string::npos ? "?" : "&") + answer.query;
  }
  if (!answer.fragment.empty()) answered += "#" + answer.fragment;
  return answered;
}

bool BrowserFlow::owns(const BrowserAnswer& answer, const std::string& state) const {
  return matchesFlowState(state, answerState(answer).value_or(""));
}

}  // namespace parlevo
