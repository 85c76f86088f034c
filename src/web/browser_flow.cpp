#include "web/browser_flow.h"

#include "support/flow_state.h"
#include "support/url_decoding.h"

namespace parlevo {

std::string answeredAddress(const std::string& answerAddress, const BrowserAnswer& answer) {
  std::string address = answerAddress;
  if (!answer.query.empty()) address += "?" + answer.query;
  if (!answer.fragment.empty()) address += "#" + answer.fragment;
  return address;
}

std::optional<std::string> answerState(const BrowserAnswer& answer) {
  FormFields fields = formFields(answer.query);
  FormFields inFragment = formFields(answer.fragment);
  fields.insert(fields.end(), inFragment.begin(), inFragment.end());
  return onlyField(fields, "state");
}

bool BrowserFlow::owns(const BrowserAnswer& answer, const std::string& state) const {
  return matchesFlowState(state, answerState(answer).value_or(""));
}

}  // namespace parlevo
