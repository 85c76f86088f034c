// Implements cookie deletion on WebKit's cookie manager and website data manager. A
// deletion is done once every callback it started has answered; the last one to end
// reports it.
#include "platform/linux/webkit/cookie_jar.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/linux/glib_ptr.h"
#include "platform/linux/webkit/web_session.h"

namespace {

// Shared by the caller's handle and the outstanding callbacks, which may outlive a
// deletion that was ended.
struct Pending {
  Pending(void (*onDone)(void*), void* doneUser) : done(onDone), user(doneUser) {}
  void (*const done)(void* user);
  void* const user;
  int outstanding = 0;
  bool ended = false;
  parlevo::GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

using PendingRef = std::shared_ptr<Pending>;

}  // namespace

struct ParlevoWebKitCookieCall {
  PendingRef pending;
};

namespace parlevo {

namespace {

gpointer hold(const PendingRef& pending) {
  ++pending->outstanding;
  return new PendingRef(pending);
}

// One callback's share of a deletion, taken back from what hold() handed out; when the
// last one ends, the deletion is done.
class Answer {
 public:
  explicit Answer(gpointer data) : pending_(std::move(*static_cast<PendingRef*>(data))) {
    delete static_cast<PendingRef*>(data);
  }
  ~Answer() {
    if (--pending_->outstanding == 0 && !pending_->ended) pending_->done(pending_->user);
  }
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;

  const PendingRef& pending() const { return pending_; }

 private:
  PendingRef pending_;
};

void cookieDeleted(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
  Answer answer(data);
  webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
}

void cookiesListed(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
  Answer answer(data);
  auto* cookies = WEBKIT_COOKIE_MANAGER(manager);
  g_autolist(SoupCookie) list = webkit_cookie_manager_get_cookies_finish(cookies, result, nullptr);
  for (GList* item = list; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    webkit_cookie_manager_delete_cookie(cookies, cookie, answer.pending()->cancellable.get(),
                                        cookieDeleted, hold(answer.pending()));
  }
}

void dataCleared(GObject* manager, GAsyncResult* result, gpointer data) noexcept {
  Answer answer(data);
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
}

}  // namespace

ParlevoWebKitCookieCall* CookieJar::deleteAll(void (*done)(void*), void* user) {
  auto* call = new ParlevoWebKitCookieCall{std::make_shared<Pending>(done, user)};
  webkit_website_data_manager_clear(session_.dataManager(), WEBKIT_WEBSITE_DATA_COOKIES, 0,
                                    call->pending->cancellable.get(), dataCleared,
                                    hold(call->pending));
  return call;
}

ParlevoWebKitCookieCall* CookieJar::deleteForURL(const std::string& url, void (*done)(void*),
                                                 void* user) {
  auto* call = new ParlevoWebKitCookieCall{std::make_shared<Pending>(done, user)};
  webkit_cookie_manager_get_cookies(session_.cookieManager(), url.c_str(),
                                    call->pending->cancellable.get(), cookiesListed,
                                    hold(call->pending));
  return call;
}

void CookieJar::end(ParlevoWebKitCookieCall* call) {
  call->pending->ended = true;
  g_cancellable_cancel(call->pending->cancellable.get());
  delete call;
}

}  // namespace parlevo
