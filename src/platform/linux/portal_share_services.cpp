// Implements ShareServices on xdg-desktop-portal: "com.apple.share.Mail.compose" and
// "org.freedesktop.portal.Email" compose a mail through Email.ComposeEmail (texts and
// web addresses as the body, one per line, files as attachments); and
// "org.freedesktop.portal.OpenURI" opens one web address (OpenURI) or one file
// (OpenFile) in the user's program for it. The Request object's Response signal gives
// the outcome. Offers no other service and no subject or recipients.
#include "platform/linux/portal_share_services.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "platform/linux/default_context.h"
#include "platform/linux/glib_ptr.h"
#include "platform/linux/session_bus.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr int kCallTimeoutMs = 10000;
// The Request response of an ending that was neither a success (0) nor a cancel (1).
constexpr guint32 kOtherEnding = 2;

enum class Target { mail, openUri };

std::optional<Target> targetNamed(const std::string& name) {
  if (name == "com.apple.share.Mail.compose" || name == "org.freedesktop.portal.Email") {
    return Target::mail;
  }
  if (name == "org.freedesktop.portal.OpenURI") return Target::openUri;
  return std::nullopt;
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool canTake(Target target, const std::vector<ShareItem>& items) {
  auto fits = [](const ShareItem& item) {
    return item.kind != ShareItem::Kind::file || isRegularFile(item.value);
  };
  if (target == Target::mail)
    return !items.empty() && std::all_of(items.begin(), items.end(), fits);
  return items.size() == 1 && items[0].kind != ShareItem::Kind::text && fits(items[0]);
}

// The request object the portal makes for our handle token.
std::string requestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the ":"
  std::replace(sender.begin(), sender.end(), '.', '_');
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

std::string newToken() {
  static std::atomic<unsigned> next{0};
  return "parlevo_" + std::to_string(getpid()) + "_" + std::to_string(++next);
}

// The one road of every outcome to the delegate, from whichever thread has it: the
// delegate is the main thread's. A response of 0 is a share done.
void report(std::shared_ptr<ShareServiceDelegate> delegate, guint32 response, std::string failure) {
  platform().mainQueue->postCallback(
      [delegate = std::move(delegate), response, failure = std::move(failure)] {
        if (response == 0) {
          delegate->didShareItems();
        } else {
          delegate->didFailToShareItems(failure);
        }
      });
}

// One share from the call until its one outcome.
struct PendingShare {
  std::shared_ptr<ShareServiceDelegate> delegate;
  GObjectPtr<GDBusConnection> bus;
  guint subscription = 0;
  std::string requestPath;
  bool done = false;

  void finish(guint32 response, const std::string& failure) {
    if (std::exchange(done, true)) return;
    if (subscription != 0)
      g_dbus_connection_signal_unsubscribe(bus.get(), std::exchange(subscription, 0));
    report(std::move(delegate), response, failure);
  }
};

using PendingRef = std::shared_ptr<PendingShare>;

void onResponse(GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* parameters, gpointer data) {
  guint32 response = kOtherEnding;
  g_autoptr(GVariant) results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  // Unsubscribing lets go of the subscription's reference.
  PendingRef share = *static_cast<PendingRef*>(data);
  share->finish(response, response == 1 ? "The share was cancelled" : "The share failed");
}

void subscribe(const PendingRef& pending, const std::string& path) {
  pending->requestPath = path;
  pending->subscription = g_dbus_connection_signal_subscribe(
      pending->bus.get(), kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(),
      nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, onResponse, new PendingRef(pending),
      [](gpointer data) { delete static_cast<PendingRef*>(data); });
}

void onCallDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRef> pending(static_cast<PendingRef*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_with_unix_fd_list_finish(
      G_DBUS_CONNECTION(source), nullptr, result, &error);
  if (reply == nullptr) {
    (*pending)->finish(kOtherEnding, session_bus::describe(error));
    return;
  }
  const char* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Older portals ignore the token and choose the path themselves.
  PendingRef share = *pending;
  if (!share->done && share->requestPath != handle) {
    g_dbus_connection_signal_unsubscribe(share->bus.get(), std::exchange(share->subscription, 0));
    subscribe(share, handle);
  }
}

// Opens each file for the portal; false when one cannot be read.
bool addFile(GUnixFDList* fds, const std::string& path, gint32& index) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  index = g_unix_fd_list_append(fds, fd, nullptr);
  close(fd);
  return index >= 0;
}

}  // namespace

PortalShareServices::PortalShareServices(DefaultContext& context) : context_(context) {}

bool PortalShareServices::isAvailable() {
  return session_bus::hasOrCanStart(kPortal);
}

void PortalShareServices::prepareAvailability() {
  session_bus::askAhead(kPortal);
}

bool PortalShareServices::canPerformWithItems(const std::string& serviceName,
                                              const std::vector<ShareItem>& items) {
  const auto target = targetNamed(serviceName);
  return target && canTake(*target, items);
}

void PortalShareServices::performWithItems(const std::string& serviceName,
                                           const std::vector<ShareItem>& items,
                                           std::shared_ptr<ShareServiceDelegate> delegate) {
  const auto target = targetNamed(serviceName);
  if (!target) return;
  if (!canTake(*target, items)) {
    report(std::move(delegate), kOtherEnding, serviceName + " cannot share these items");
    return;
  }
  g_autoptr(GError) error = nullptr;
  GObjectPtr<GDBusConnection> bus(session_bus::connect(&error));
  if (bus == nullptr) {
    report(std::move(delegate), kOtherEnding, session_bus::describe(error));
    return;
  }
  const std::string token = newToken();
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  const char* interface = nullptr;
  const char* method = nullptr;
  GVariant* arguments = nullptr;
  bool opened = true;
  if (*target == Target::mail) {
    std::string body;
    GVariantBuilder attachments;
    g_variant_builder_init(&attachments, G_VARIANT_TYPE("ah"));
    for (const auto& item : items) {
      gint32 index = -1;
      if (item.kind == ShareItem::Kind::file) {
        opened = opened && addFile(fds, item.value, index);
        if (index >= 0) g_variant_builder_add(&attachments, "h", index);
        continue;
      }
      if (!body.empty()) body += '\n';
      body += item.value;
    }
    if (!body.empty()) {
      g_variant_builder_add(&options, "{sv}", "body", g_variant_new_string(body.c_str()));
    }
    g_variant_builder_add(&options, "{sv}", "attachment_fds", g_variant_builder_end(&attachments));
    interface = "org.freedesktop.portal.Email";
    method = "ComposeEmail";
    arguments = g_variant_new("(sa{sv})", "", &options);
  } else if (items[0].kind == ShareItem::Kind::file) {
    gint32 index = -1;
    opened = addFile(fds, items[0].value, index);
    interface = "org.freedesktop.portal.OpenURI";
    method = "OpenFile";
    arguments = g_variant_new("(sha{sv})", "", index, &options);
  } else {
    interface = "org.freedesktop.portal.OpenURI";
    method = "OpenURI";
    arguments = g_variant_new("(ssa{sv})", "", items[0].value.c_str(), &options);
  }
  if (!opened) {
    // The call would have taken the floating reference; nothing else holds one.
    g_variant_unref(g_variant_ref_sink(arguments));
    report(std::move(delegate), kOtherEnding, "a file to share could not be opened");
    return;
  }
  auto pending = std::make_shared<PendingShare>();
  pending->delegate = std::move(delegate);
  pending->bus = std::move(bus);
  context_.serve();
  // Subscribed before the call, so that an early Response is not missed.
  subscribe(pending, requestPath(pending->bus.get(), token));
  g_dbus_connection_call_with_unix_fd_list(
      pending->bus.get(), kPortal, kPortalPath, interface, method, arguments, G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, fds, nullptr, onCallDone, new PendingRef(pending));
}

}  // namespace parlevo
