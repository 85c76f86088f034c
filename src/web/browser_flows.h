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
// while any flow needs it, and each flow's time limit. The browser is handed only a
// one-time address of the listener, http://127.0.0.1:PORT/open/<128 random bits>, which
// a GET turns once into a 303 to the flow's page while the flow waits: no state, token
// or request token appears in another process's arguments. A GET at the answer address
// of a pending flow gets the relay page, whose script posts the query and fragment
// back; a post the flow owns is its answer and gets the "return to the game" page. After
// a flow of a kind ended without an answer, its address keeps answering for 2 minutes
// with the relay page and, for a post no pending flow owns, the "login ended" page, so
// that no other program that took the port meanwhile gets a late answer. Any other
// request (another address or host, a wrong or missing state, a second answer) gets the
// plain error page and changes nothing. Never destroyed. Main thread only.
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
  // Ends `flow` as a newer flow of its kind would (Replaced), for a receiver that goes
  // on another way. Harmless for a flow that is not pending.
  void replace(const BrowserFlow* flow);

  size_t pendingCount() const;

 private:
  BrowserFlows() = default;
  std::optional<BrowserFlowKind> kindOf(const BrowserFlow* flow) const;

  struct Pending {
    std::shared_ptr<BrowserFlow> flow;
    std::string state;
    std::string handOver;  // the one-time address's secret; empty once used
    std::string page;      // where the one-time address sends the browser
    unsigned id = 0;
  };

  LoopbackAnswer handle(const LoopbackRequest& request);
  LoopbackAnswer handOver(const LoopbackRequest& request);
  std::string listenerAddress() const;
  std::string answerAddress(BrowserFlowKind kind) const;
  // Takes the pending flow of `kind` (and `id`, when given) out. Unless it was answered,
  // its address lingers; the listener closes once no flow or lingering address needs it.
  std::shared_ptr<BrowserFlow> take(BrowserFlowKind kind, bool answered,
                                    std::optional<unsigned> id = {});
  // Ends the pending flow of the kind (only the one with `id`, when given) unanswered.
  void end(BrowserFlowKind kind, std::optional<unsigned> id, BrowserFlowEnd end,
           const std::string& description);
  void linger(BrowserFlowKind kind);
  void closeWhenIdle();

  std::array<std::optional<Pending>, 3> pending_;
  // Per kind, the id of its latest lingering end; 0 when the address does not linger.
  std::array<unsigned, 3> lingering_{};
  std::unique_ptr<LoopbackServer> server_;
  unsigned lastId_ = 0;
};

}  // namespace parlevo
