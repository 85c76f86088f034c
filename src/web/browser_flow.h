#pragma once

#include <string>

namespace parlevo {

// What came back to a loopback answer address: the address's query and fragment as the
// browser had them, each without its "?" or "#".
struct BrowserAnswer {
  std::string query;
  std::string fragment;
};

// `address` with the answer's query (after its own, if it has one) and fragment.
std::string answeredAddress(const std::string& address, const BrowserAnswer& answer);

// How a browser flow ends without an answer.
enum class BrowserFlowEnd {
  NotOpened,  // the listener or the browser could not take the page; comes with why
  TimedOut,   // no answer within the time limit
  Replaced,   // a newer flow of the same kind started
};

// One flow whose page runs in the desktop's browser and whose answer comes back to the
// loopback listener. It reports once: its answer, or how it ended without one.
// Main thread only.
class BrowserFlow {
 public:
  virtual ~BrowserFlow() = default;

  // The page to hand to the browser, given the address the answer must come back to and
  // this flow's fresh state.
  virtual std::string pageAddress(const std::string& answerAddress, const std::string& state) = 0;

  // Whether an answer is this flow's: by default, when it carries exactly the state.
  virtual bool owns(const BrowserAnswer& answer, const std::string& state) const;

  // The flow's answer, which arrived at `answerAddress`.
  virtual void answered(const BrowserAnswer& answer, const std::string& answerAddress) = 0;
  virtual void ended(BrowserFlowEnd end, const std::string& description) = 0;
};

}  // namespace parlevo
