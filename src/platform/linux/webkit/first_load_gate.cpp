/*
 * Queues page loads by origin: the first load towards an origin not yet known leads and starts,
 * and those of other views wait behind it. A commit marks the origin known and releases its whole
 * queue, while a load that ends, moves elsewhere or reaches its time limit passes the lead to the
 * next one waiting. Start functions may call back into the gate, so the shared maps are brought up
 * to date before one runs.
 */
#include "platform/linux/webkit/first_load_gate.h"

#include <algorithm>

#include "platform/linux/uri_origin.h"

namespace parlevo {

namespace {

// The origin of HTTP(S) addresses, else empty.
std::string httpOrigin(const std::string& url) {
  std::string origin = originOf(url);
  if (!origin.starts_with("https://") && !origin.starts_with("http://")) return {};
  return origin;
}

}  // namespace

FirstLoadGate::FirstLoadGate(std::chrono::milliseconds limit) : limit_(limit) {}

void FirstLoadGate::load(const void* view, const std::string& url, Start start) {
  drop(view);
  const std::string origin = httpOrigin(url);
  // ledBy() returns copies of the origins, since next() may erase entries of pending_ during the
  // loop.
  for (const std::string& led : ledBy(view)) {
    if (led != origin) next(led);  // that load is replaced by this one
  }
  if (origin.empty() || known_.contains(origin)) {
    start();
    return;
  }
  Pending& pending = pending_[origin];
  // The leader is null when the entry was just created. A view that reloads the origin it leads
  // starts at once with a fresh limit, and the queue stays.
  if (pending.leader == nullptr || pending.leader == view) {
    lead(origin, view, std::move(start));
    return;
  }
  pending.waiting.emplace_back(view, std::move(start));
}

void FirstLoadGate::committed(const void* view, const std::string& url) {
  const std::string origin = httpOrigin(url);
  for (const std::string& led : ledBy(view)) {
    if (led != origin) next(led);  // redirected elsewhere: no page of that origin yet
  }
  if (origin.empty()) return;
  // Known before the queue opens, so a start that calls load() again for this origin goes straight
  // through.
  known_.insert(origin);
  open(origin);
}

void FirstLoadGate::ended(const void* view) {
  for (const std::string& led : ledBy(view)) next(led);
}

void FirstLoadGate::forget(const void* view) {
  // Dropped first, so the lead cannot pass to an entry of this view.
  drop(view);
  ended(view);
}

void FirstLoadGate::processEnded() {
  known_.clear();
}

void FirstLoadGate::lead(const std::string& origin, const void* view, Start start) {
  Pending& pending = pending_[origin];
  pending.leader = view;
  pending.timer.reset(g_timeout_source_new(static_cast<guint>(limit_.count())));
  g_source_set_callback(pending.timer.get(), onLimit, new Timer{this, origin},
                        [](gpointer timer) noexcept { delete static_cast<Timer*>(timer); });
  g_source_attach(pending.timer.get(), nullptr);
  start();  // last: it may come back here
}

void FirstLoadGate::next(const std::string& origin) {
  auto at = pending_.find(origin);
  if (at == pending_.end()) return;
  Pending& pending = at->second;
  pending.timer.reset();
  pending.leader = nullptr;
  if (pending.waiting.empty()) {
    pending_.erase(at);
    return;
  }
  auto [view, start] = std::move(pending.waiting.front());
  // Removed before lead() runs its start. With B and C waiting behind A, B now leads with a full
  // limit of its own and C stays queued.
  pending.waiting.erase(pending.waiting.begin());
  lead(origin, view, std::move(start));
}

void FirstLoadGate::open(const std::string& origin) {
  auto at = pending_.find(origin);
  if (at == pending_.end()) return;
  std::vector<std::pair<const void*, Start>> waiting = std::move(at->second.waiting);
  // The queue is moved out and the entry erased first, because a start may change pending_.
  pending_.erase(at);
  for (auto& [view, start] : waiting) start();
}

void FirstLoadGate::drop(const void* view) {
  for (auto& [origin, pending] : pending_) {
    std::erase_if(pending.waiting, [view](const auto& entry) { return entry.first == view; });
  }
}

std::vector<std::string> FirstLoadGate::ledBy(const void* view) const {
  std::vector<std::string> origins;
  for (const auto& [origin, pending] : pending_) {
    if (pending.leader == view) origins.push_back(origin);
  }
  return origins;
}

gboolean FirstLoadGate::onLimit(gpointer data) noexcept {
  // GLib keeps `timer` until this call returns, though next() destroys its source.
  auto* timer = static_cast<Timer*>(data);
  timer->gate->next(timer->origin);
  return G_SOURCE_REMOVE;
}

}  // namespace parlevo
