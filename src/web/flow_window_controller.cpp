#include "web/flow_window_controller.h"

#include <utility>

#include "host/agent_settings.h"
#include "host/host_message.h"
#include "web/open_windows.h"

namespace parlevo {

void FlowWindowController::open(double width, double height, const std::string& url,
                                const std::function<void()>& inBrowser) {
  const LoginAgent agent = agentSettings().agent;
  if (agent == LoginAgent::Browser) {
    inBrowser();
    return;
  }
  BrowserWindowLoad load = OpenWindows::shared().open(shared_from_this());
  // The device agent is the Facebook login's alone: the other flows choose as Automatic.
  if (!load.window && agent != LoginAgent::Window) {
    inBrowser();
    return;
  }
  if (!load.window) {
    reported_ = true;
    queueHostMessage(reports_.receiver, reports_.failed, load.error);
    return;
  }
  load.window->setSize(width, height);
  // The window applies the rule itself, so that it shows without waiting for us.
  load.window->setShowRule({ShowAddresses::all(), {}});
  load.window->load(url);
}

void FlowWindowController::onPageCommitted(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;  // by the show rule
}

void FlowWindowController::onPageFailed(BrowserWindow&, const std::string& description) {
  if (reported_ || shown_) return;
  report(reports_.failed, description);
}

void FlowWindowController::onClose(BrowserWindow&) {
  if (reported_) return;
  report(reports_.canceled, reports_.cancelText);
}

void FlowWindowController::report(const char* method, std::string param) {
  reported_ = true;
  queueHostMessage(reports_.receiver, method, std::move(param));
  window_->setShowRule({});
  window_->hide();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
