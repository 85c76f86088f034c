#pragma once

#include <functional>
#include <string>

#include "web/web_window_controller.h"

namespace parlevo {

// The part the dialog, Twitter login and tweet intent windows share: shown at each
// commit (by the window's show rule), it reports once to its receiver, then hides and
// lets the window go. A page
// that fails before the window was shown reports the failure; the user's close reports
// the cancel. Which finished page ends the flow is the subclass's. Main thread only.
class FlowWindowController : public WebWindowController {
 public:
  // Opens this flow's window at `width` by `height`, centred, and loads `url`;
  // without a window, queues the failure method with the reason instead. Runs
  // `inBrowser` instead where the agent is the browser, or is automatic and no window
  // could be made. The controller must be owned by a shared pointer.
  void open(double width, double height, const std::string& url,
            const std::function<void()>& inBrowser);

  void onPageCommitted(BrowserWindow& window) final;
  // Before the window was ever shown: the failure method with the description.
  void onPageFailed(BrowserWindow& window, const std::string& description) final;
  void onClose(BrowserWindow& window) final;

 protected:
  // What this flow's window is called and reports.
  struct Reports {
    const char* title;
    const char* receiver;
    const char* failed;      // a page failed before the window was shown
    const char* canceled;    // the user closed the window
    const char* cancelText;  // the cancel's parameter
  };
  explicit FlowWindowController(const Reports& reports)
      : WebWindowController(reports.title), reports_(reports) {}

  bool reported() const { return reported_; }
  // The flow's one report; then the window hides and is let go.
  void report(const char* method, std::string param);

 private:
  Reports reports_;
  bool shown_ = false;
  bool reported_ = false;
};

}  // namespace parlevo
