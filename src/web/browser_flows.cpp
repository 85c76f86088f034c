/*
 * Runs flows in the desktop's browser and brings their answers back through one loopback listener
 * that the kinds share. start() stores a pending entry and opens a one-time address; handOver()
 * redirects that request to the flow's page, and handle() later matches the posted answer to the
 * entry by its state. An answer, a failure, a timeout or a replacement all go through take(),
 * which empties the kind's slot before the flow is told. Pending entries and lingering addresses
 * together decide when the listener closes.
 */
#include "web/browser_flows.h"

#include <chrono>
#include <string_view>
#include <utility>

#include "host/agent_settings.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/system_browser.h"
#include "support/flow_state.h"
#include "support/url_decoding.h"
#include "web/loopback_pages.h"

namespace parlevo {

namespace {

// Indexed by BrowserFlowKind, so the order must follow the enum. A new kind needs a path here and
// a larger pending_ and lingering_.
constexpr const char* kPaths[] = {"/facebook/login", "/facebook/dialog", "/twitter/callback"};
constexpr std::string_view kHandOverPath = "/open/";
// Long enough for a browser still on the service's page when the flow ended.
constexpr std::chrono::seconds kLinger{120};

size_t slot(BrowserFlowKind kind) {
  return static_cast<size_t>(kind);
}

// Exact match only: "/twitter/callback" is index 2, TwitterLogin, while "/twitter/callback/" is no
// kind.
std::optional<BrowserFlowKind> kindAt(const std::string& path) {
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    if (path == kPaths[i]) return static_cast<BrowserFlowKind>(i);
  }
  return std::nullopt;
}

LoopbackAnswer page(int status, std::string html) {
  return {status, std::move(html), ""};
}

LoopbackAnswer errorPage(int status) {
  return page(status, loopback_pages::error());
}

}  // namespace

BrowserFlows& BrowserFlows::shared() {
  // Never destroyed: the listener's handler and the time limits refer to it.
  static auto* flows = new BrowserFlows();
  return *flows;
}

void BrowserFlows::start(BrowserFlowKind kind, std::shared_ptr<BrowserFlow> flow) {
  // First, so that nothing has changed should they fail.
  Pending entry{flow, newFlowState(), newFlowState(), "", 0};
  // The replaced flow's address starts to linger here, which also keeps an open listener open for
  // the new flow.
  end(kind, std::nullopt, BrowserFlowEnd::Replaced, "");
  const AgentSettings settings = agentSettings();
  // An open listener is reused, so the port setting counts only when a new one is opened.
  if (!server_) {
    LoopbackListen listen = platform().loopback->listen(
        settings.loopbackPort, [this](const LoopbackRequest& request) { return handle(request); });
    if (!listen.server) {
      flow->ended(BrowserFlowEnd::NotOpened,
                  "the loopback address 127.0.0.1:" + std::to_string(settings.loopbackPort) +
                      " could not be opened: " + listen.error);
      return;
    }
    server_ = std::move(listen.server);
  }
  // The callbacks below carry this id because they may run after the slot has changed hands. If
  // flow 4 is replaced, its lingering takes 5 and the new flow 6; the time limit of 4 then finds 6
  // and does nothing.
  entry.id = ++lastId_;
  // Needs the listener open: the answer address contains its actual port.
  entry.page = flow->pageAddress(answerAddress(kind), entry.state);
  const std::string address = listenerAddress() + std::string(kHandOverPath) + entry.handOver;
  unsigned id = entry.id;
  // Stored before the browser is started, so that its request or a failure finds the entry. The
  // address and id were copied out first, since the entry is moved from here.
  pending_[slot(kind)] = std::move(entry);
  platform().browser->open(address, [this, kind, id](std::optional<std::string> failure) {
    if (failure) end(kind, id, BrowserFlowEnd::NotOpened, *failure);
  });
  platform().mainQueue->postAfter(
      settings.browserTimeout, [this, kind, id] { end(kind, id, BrowserFlowEnd::TimedOut, ""); });
}

std::optional<BrowserFlowKind> BrowserFlows::kindOf(const BrowserFlow* flow) const {
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i] && pending_[i]->flow.get() == flow) return static_cast<BrowserFlowKind>(i);
  }
  return std::nullopt;
}

void BrowserFlows::forget(const BrowserFlow* flow) {
  if (std::optional<BrowserFlowKind> kind = kindOf(flow)) take(*kind, false);
}

void BrowserFlows::replace(const BrowserFlow* flow) {
  if (std::optional<BrowserFlowKind> kind = kindOf(flow)) {
    end(*kind, std::nullopt, BrowserFlowEnd::Replaced, "");
  }
}

size_t BrowserFlows::pendingCount() const {
  size_t count = 0;
  for (const auto& entry : pending_) count += entry ? 1 : 0;
  return count;
}

std::string BrowserFlows::listenerAddress() const {
  return "http://127.0.0.1:" + std::to_string(server_->port());
}

std::string BrowserFlows::answerAddress(BrowserFlowKind kind) const {
  return listenerAddress() + kPaths[slot(kind)];
}

// Returns null when the slot is empty or holds another id. The caller gets the last step, telling
// the flow, and its shared pointer keeps the flow alive meanwhile; the slot is already free should
// the flow start another.
std::shared_ptr<BrowserFlow> BrowserFlows::take(BrowserFlowKind kind, bool answered,
                                                std::optional<unsigned> id) {
  std::optional<Pending>& entry = pending_[slot(kind)];
  if (!entry || (id && entry->id != *id)) return nullptr;
  std::shared_ptr<BrowserFlow> flow = std::move(entry->flow);
  entry.reset();
  // Must come before closeWhenIdle(), which would otherwise find nothing in need of the listener
  // and close it.
  if (!answered) linger(kind);
  closeWhenIdle();
  return flow;
}

void BrowserFlows::end(BrowserFlowKind kind, std::optional<unsigned> id, BrowserFlowEnd end,
                       const std::string& description) {
  if (std::shared_ptr<BrowserFlow> flow = take(kind, false, id)) flow->ended(end, description);
}

void BrowserFlows::linger(BrowserFlowKind kind) {
  const unsigned id = ++lastId_;
  lingering_[slot(kind)] = id;
  platform().mainQueue->postAfter(kLinger, [this, kind, id] {
    // A later end of the same kind has stored a newer id, so this older timer leaves it alone and
    // the 120 seconds count from the latest end.
    if (lingering_[slot(kind)] != id) return;
    lingering_[slot(kind)] = 0;
    closeWhenIdle();
  });
}

void BrowserFlows::closeWhenIdle() {
  if (pendingCount() > 0) return;
  for (unsigned lingering : lingering_) {
    if (lingering != 0) return;
  }
  server_.reset();
}

LoopbackAnswer BrowserFlows::handOver(const LoopbackRequest& request) {
  if (request.method != "GET") return errorPage(405);
  // handle() has checked the prefix, so the path is long enough for substr().
  const std::string_view secret = std::string_view(request.path).substr(kHandOverPath.size());
  for (std::optional<Pending>& entry : pending_) {
    // An address already used holds no secret and matches nothing.
    if (entry && matchesFlowState(entry->handOver, secret)) {
      entry->handOver.clear();
      return {303, "", std::exchange(entry->page, {})};
    }
  }
  return errorPage(404);
}

LoopbackAnswer BrowserFlows::handle(const LoopbackRequest& request) {
  if (!server_) return errorPage(404);
  const std::string port = std::to_string(server_->port());
  // Another name for this address would be a page of some other origin (DNS rebinding).
  if (request.host != "127.0.0.1:" + port && !(port == "80" && request.host == "127.0.0.1")) {
    return errorPage(400);
  }
  if (request.path.starts_with(kHandOverPath)) return handOver(request);
  std::optional<BrowserFlowKind> kind = kindAt(request.path);
  if (!kind) return errorPage(404);
  const std::optional<Pending>& entry = pending_[slot(*kind)];
  const bool lingering = lingering_[slot(*kind)] != 0;
  if (!entry && !lingering) return errorPage(404);
  // Also after the end: the relay page takes a late answer out of the address bar.
  if (request.method == "GET") return page(200, loopback_pages::relay());
  if (request.method != "POST") return errorPage(405);
  FormFields fields = formFields(request.body);
  BrowserAnswer answer{onlyField(fields, "query").value_or(""),
                       onlyField(fields, "fragment").value_or("")};
  if (entry && entry->flow->owns(answer, entry->state)) {
    // Built before take(), which may close the listener and leave no port to read.
    std::string address = answerAddress(*kind);
    take(*kind, true)->answered(answer, address);
    return page(200, loopback_pages::returnToGame());
  }
  // Reached by a post no pending flow owns. A replaced flow's late answer gets 410 even while its
  // successor waits; without a lingering address it is 403, and the pending flow goes on waiting.
  if (lingering) return page(410, loopback_pages::ended());
  return errorPage(403);
}

}  // namespace parlevo
