#include "web/browser_flows.h"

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

constexpr const char* kPaths[] = {"/facebook/login", "/facebook/dialog", "/twitter/callback"};

size_t slot(BrowserFlowKind kind) {
  return static_cast<size_t>(kind);
}

std::optional<BrowserFlowKind> kindAt(const std::string& path) {
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    if (path == kPaths[i]) return static_cast<BrowserFlowKind>(i);
  }
  return std::nullopt;
}

LoopbackAnswer errorPage(int status) {
  return {status, loopback_pages::error(), {}};
}

}  // namespace

BrowserFlows& BrowserFlows::shared() {
  // Never destroyed: the listener's handler and the time limits refer to it.
  static auto* flows = new BrowserFlows();
  return *flows;
}

void BrowserFlows::start(BrowserFlowKind kind, std::shared_ptr<BrowserFlow> flow) {
  if (pending_[slot(kind)]) {
    std::shared_ptr<BrowserFlow> replaced = std::move(pending_[slot(kind)]->flow);
    pending_[slot(kind)].reset();
    replaced->ended(BrowserFlowEnd::Replaced, "");
  }
  const AgentSettings& settings = agentSettings();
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
  Pending entry{flow, newFlowState(), ++lastId_};
  std::string page = flow->pageAddress(answerAddress(kind), entry.state);
  unsigned id = entry.id;
  pending_[slot(kind)] = std::move(entry);
  platform().browser->open(page, [this, kind, id](std::optional<std::string> failure) {
    if (failure) end(kind, id, BrowserFlowEnd::NotOpened, *failure);
  });
  platform().mainQueue->postAfter(
      settings.browserTimeout, [this, kind, id] { end(kind, id, BrowserFlowEnd::TimedOut, ""); });
}

void BrowserFlows::forget(const BrowserFlow* flow) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i] && pending_[i]->flow.get() == flow) take(static_cast<BrowserFlowKind>(i));
  }
}

size_t BrowserFlows::pendingCount() const {
  size_t count = 0;
  for (const auto& entry : pending_) count += entry ? 1 : 0;
  return count;
}

std::string BrowserFlows::answerAddress(BrowserFlowKind kind) const {
  return "http://127.0.0.1:" + std::to_string(server_->port()) + kPaths[slot(kind)];
}

std::shared_ptr<BrowserFlow> BrowserFlows::take(BrowserFlowKind kind, std::optional<unsigned> id) {
  std::optional<Pending>& entry = pending_[slot(kind)];
  if (!entry || (id && entry->id != *id)) return nullptr;
  std::shared_ptr<BrowserFlow> flow = std::move(entry->flow);
  entry.reset();
  if (pendingCount() == 0) server_.reset();
  return flow;
}

void BrowserFlows::end(BrowserFlowKind kind, unsigned id, BrowserFlowEnd end,
                       const std::string& description) {
  if (std::shared_ptr<BrowserFlow> flow = take(kind, id)) flow->ended(end, description);
}

LoopbackAnswer BrowserFlows::handle(const LoopbackRequest& request) {
  if (!server_) return errorPage(404);
  const std::string port = std::to_string(server_->port());
  // Another name for this address would be a page of some other origin (DNS rebinding).
  if (request.host != "127.0.0.1:" + port && !(port == "80" && request.host == "127.0.0.1")) {
    return errorPage(400);
  }
  std::optional<BrowserFlowKind> kind = kindAt(request.path);
  if (!kind || !pending_[slot(*kind)]) return errorPage(404);
  if (request.method == "GET") return {200, loopback_pages::relay(), {}};
  if (request.method != "POST") return errorPage(405);
  FormFields fields = formFields(request.body);
  BrowserAnswer answer{onlyField(fields, "query").value_or(""),
                       onlyField(fields, "fragment").value_or("")};
  const Pending& entry = *pending_[slot(*kind)];
  if (!entry.flow->owns(answer, entry.state)) return errorPage(403);
  std::string address = answerAddress(*kind);
  take(*kind)->answered(answer, address);
  return {200, loopback_pages::returnToGame(), {}};
}

}  // namespace parlevo
