// Implements bounded cookie deletion on WebKit's cookie manager and website data
// manager. Their replies arrive through the default main context, so the wait
// iterates it (WebKit's IPC is bound to it; a private thread-default context never
// sees them) with a time-out source of its own.
#include "platform/linux/webkit/cookie_jar.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/linux/glib_ptr.h"
#include "platform/linux/webkit/web_session.h"

namespace parlevo {

namespace {

// Shared by the waiter and the outstanding callbacks, which may outlive a wait that
// timed out.
struct Pending {
  int outstanding = 0;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

using PendingRef = std::shared_ptr<Pending>;

gpointer hold(const PendingRef& pending) {
  ++pending->outstanding;
  return new PendingRef(pending);
}

// Takes back what hold() handed out.
PendingRef release(gpointer data) {
  auto* ref = static_cast<PendingRef*>(data);
  PendingRef pending = *ref;
  delete ref;
  --pending->outstanding;
  return pending;
}

bool wait(const PendingRef& pending, std::chrono::milliseconds limit) {
  bool timedOut = false;
  guint timer = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  while (pending->outstanding > 0 && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  g_cancellable_cancel(pending->cancellable.get());
  return pending->outstanding == 0;
}

void cookieDeleted(GObject* manager, GAsyncResult* result, gpointer data) {
  PendingRef pending = release(data);
  webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
}

void cookiesListed(GObject* manager, GAsyncResult* result, gpointer data) {
  PendingRef pending = release(data);
  auto* cookies = WEBKIT_COOKIE_MANAGER(manager);
  g_autolist(SoupCookie) list = webkit_cookie_manager_get_cookies_finish(cookies, result, nullptr);
  for (GList* item = list; item != nullptr; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    webkit_cookie_manager_delete_cookie(cookies, cookie, pending->cancellable.get(), cookieDeleted,
                                        hold(pending));
  }
}

void dataCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  PendingRef pending = release(data);
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
}

}  // namespace

bool CookieJar::deleteAll(std::chrono::milliseconds limit) {
  auto pending = std::make_shared<Pending>();
  webkit_website_data_manager_clear(session_.dataManager(), WEBKIT_WEBSITE_DATA_COOKIES, 0,
                                    pending->cancellable.get(), dataCleared, hold(pending));
  return wait(pending, limit);
}

bool CookieJar::deleteForURL(const std::string& url, std::chrono::milliseconds limit) {
  auto pending = std::make_shared<Pending>();
  webkit_cookie_manager_get_cookies(session_.cookieManager(), url.c_str(),
                                    pending->cancellable.get(), cookiesListed, hold(pending));
  return wait(pending, limit);
}

}  // namespace parlevo
