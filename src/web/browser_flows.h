#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/loopback_listener.h"
#include "web/browser_flow.h"

namespace parlevo {

// The answer addresses on the loopback listener, one per kind of flow:
// http://127.0.0.1:PORT/facebook/login, /facebook/dialog and /twitter/callback.
enum class BrowserFlowKind { FacebookLogin, FacebookDialog, TwitterLogin };

// The desktop browser agent: at most one pending flow per kind, the loopback listener
// while any flow needs it, and each flow's time limit. A GET at the answer address of
// a pending flow gets the relay page, whose script posts the query and fragment back;
// a post the flow owns is its answer and gets the "return to the game" page. Any other
// request (another address or host, a wrong or missing state, a second answer) gets
// the plain error page and changes nothing. Never destroyed. Main thread only.
class BrowserFlows {
 public:
  static BrowserFlows& shared();

  // Ends the pending flow of this kind as replaced, opens the listener unless it is
  // open, hands the flow's page to the browser and starts the time limit. A listener
  // that cannot be opened ends the flow at once (NotOpened).
  void start(BrowserFlowKind kind, std::shared_ptr<BrowserFlow> flow);

  // Ends `flow` without a report, for a flow whose receiver is gone. Harmless for a flow
  // that is not pending.
  void forget(const BrowserFlow* flow);

  size_t pendingCount() const;

 private:
  BrowserFlows() = default;

  struct Pending {
    std::shared_ptr<BrowserFlow> flow;
    std::string state;
    unsigned id = 0;
  };

  LoopbackAnswer handle(const LoopbackRequest& request);
  std::string answerAddress(BrowserFlowKind kind) const;
  // Takes the pending flow of `kind` (and `id`, when given) out, closing the listener
  // once no flow needs it.
  std::shared_ptr<BrowserFlow> take(BrowserFlowKind kind, std::optional<unsigned> id = {});
  void end(BrowserFlowKind kind, unsigned id, BrowserFlowEnd end, const std::string& description);

  std::array<std::optional<Pending>, 3> pending_;
  std::unique_ptr<LoopbackServer> server_;
  unsigned lastId_ = 0;
};

}  // namespace parlevo
