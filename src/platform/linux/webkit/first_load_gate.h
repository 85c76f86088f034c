#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/glib_ptr.h"

namespace parlevo {

// Lets the views of the web process start loads from an origin none of them has shown a
// page of one at a time, until a page of it commits. WebKitGTK loses some of the loads
// that several views start at once towards a site new to their process: one view reports
// nothing, the others only the start, and nothing follows until each is loaded again.
// Loads from an origin with a committed page, and of schemes other than HTTP(S), start at
// once. The default-context thread; its timer's callback is noexcept, as the
// module's GLib callbacks all are.
class FirstLoadGate {
 public:
  using Start = std::function<void()>;

  // A waiting load starts at the latest `limit` after the one ahead of it.
  explicit FirstLoadGate(std::chrono::milliseconds limit);
  FirstLoadGate(const FirstLoadGate&) = delete;
  FirstLoadGate& operator=(const FirstLoadGate&) = delete;

  // Runs `start` now or once the load ahead of it ended; a view's later load takes the
  // place of the one it has waiting.
  void load(const void* view, const std::string& url, Start start);
  // A page from `url` committed in the view: its origin is known from now on.
  void committed(const void* view, const std::string& url);
  // The view's load ended without a page: the next one waiting goes.
  void ended(const void* view);
  // The view goes, and its waiting load with it.
  void forget(const void* view);
  // A new web process knows no origin.
  void processEnded();

 private:
  struct Pending {
    const void* leader = nullptr;
    AttachedSource timer;  // the leader's limit
    std::vector<std::pair<const void*, Start>> waiting;
  };
  struct Timer {
    FirstLoadGate* gate;
    std::string origin;
  };

  void lead(const std::string& origin, const void* view, Start start);
  // The one ahead ended: the next waiting load leads.
  void next(const std::string& origin);
  // The origin is known: every waiting load starts.
  void open(const std::string& origin);
  void drop(const void* view);
  std::vector<std::string> ledBy(const void* view) const;
  static gboolean onLimit(gpointer data) noexcept;

  const std::chrono::milliseconds limit_;
  std::set<std::string> known_;
  std::map<std::string, Pending> pending_;
};

}  // namespace parlevo
