// Implements AccountStore on GNOME Online Accounts (org.gnome.OnlineAccounts) with
// asynchronous GDBus calls: the accounts of a provider type come from the object
// manager, ordered by object path, with Identity as the user name; OAuth 2 accounts
// sign with the token of OAuth2Based.GetAccessToken. Does not read the options, ask the
// user for consent (the service has no per-application consent), or refresh
// credentials that need attention; password accounts never sign.
#include "platform/linux/goa_account_store.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "platform/linux/default_context.h"
#include "platform/linux/session_bus.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

constexpr const char* kService = "org.gnome.OnlineAccounts";
constexpr const char* kManagerPath = "/org/gnome/OnlineAccounts";
constexpr const char* kAccountInterface = "org.gnome.OnlineAccounts.Account";
constexpr const char* kOAuth2Interface = "org.gnome.OnlineAccounts.OAuth2Based";
constexpr int kCallTimeoutMs = 10000;

std::string stringProperty(GVariant* properties, const char* name) {
  const char* value = nullptr;
  if (!g_variant_lookup(properties, name, "&s", &value)) return {};
  return value;
}

// One account per object that has the account interface and the provider type.
std::vector<SystemAccount> accountsOfType(GVariant* objects, const std::string& type) {
  std::vector<SystemAccount> accounts;
  g_autoptr(GVariantIter) iter = nullptr;
  g_variant_get(objects, "(a{oa{sa{sv}}})", &iter);
  const char* path = nullptr;
  GVariant* next = nullptr;
  while (g_variant_iter_next(iter, "{&o@a{sa{sv}}}", &path, &next)) {
    g_autoptr(GVariant) interfaces = next;
    g_autoptr(GVariant) account = g_variant_lookup_value(interfaces, kAccountInterface, nullptr);
    if (account != nullptr && stringProperty(account, "ProviderType") == type) {
      g_autoptr(GVariant) oauth2 = g_variant_lookup_value(interfaces, kOAuth2Interface, nullptr);
      accounts.push_back({path, type, stringProperty(account, "Identity"), oauth2 != nullptr});
    }
  }
  std::sort(accounts.begin(), accounts.end(), [](const SystemAccount& a, const SystemAccount& b) {
    return a.identifier < b.identifier;
  });
  return accounts;
}

AccountStoreError storeError(const GError* error) {
  return {session_bus::describe(error), error->message};
}

// The one road of every answer to the core, from whichever thread has it.
template <class Outcome>
void complete(std::function<void(Outcome)> completion, Outcome outcome) {
  platform().mainQueue->postCallback(
      [completion = std::move(completion), outcome = std::move(outcome)]() mutable {
        completion(std::move(outcome));
      });
}

// Calls a method of the service; `read` makes the outcome of the reply or the error,
// never both, on the thread that has them, and `completion` gets it on the main thread.
template <class Outcome>
void callService(DefaultContext& context, const char* path, const char* interface,
                 const char* method, const GVariantType* replyType,
                 std::function<Outcome(GVariant* reply, const GError* error)> read,
                 std::function<void(Outcome)> completion) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = session_bus::connect(&error);
  if (bus == nullptr) {
    complete(std::move(completion), read(nullptr, error));
    return;
  }
  struct Pending {
    std::function<Outcome(GVariant*, const GError*)> read;
    std::function<void(Outcome)> completion;
  };
  context.serve();
  g_dbus_connection_call(
      bus, kService, path, interface, method, nullptr, replyType, G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        g_autoptr(GError) failure = nullptr;
        g_autoptr(GVariant) reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
        complete(std::move(pending->completion), pending->read(reply, failure));
      },
      new Pending{std::move(read), std::move(completion)});
}

}  // namespace

GoaAccountStore::GoaAccountStore(DefaultContext& context) : context_(context) {}

bool GoaAccountStore::isAvailable() {
  return session_bus::hasOrCanStart(kService);
}

void GoaAccountStore::prepareAvailability() {
  session_bus::askAhead(kService);
}

void GoaAccountStore::requestAccessToAccounts(const std::string& accountType,
                                              const std::optional<nlohmann::json>&,
                                              std::function<void(AccountAccess)> completion) {
  callService<AccountAccess>(
      context_, kManagerPath, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
      G_VARIANT_TYPE("(a{oa{sa{sv}}})"),
      [accountType](GVariant* reply, const GError* error) -> AccountAccess {
        if (reply == nullptr) return {false, storeError(error), {}};
        return {true, std::nullopt, accountsOfType(reply, accountType)};
      },
      std::move(completion));
}

void GoaAccountStore::requestAccessToken(const SystemAccount& account,
                                         const std::string& serviceType,
                                         std::function<void(AccountToken)> completion) {
  // A token is handed out only for the service its account belongs to.
  if (account.accountType != serviceType) {
    complete(std::move(completion),
             AccountToken{std::nullopt, "account " + account.username +
                                            " does not belong to service " + serviceType});
    return;
  }
  callService<AccountToken>(
      context_, account.identifier.c_str(), kOAuth2Interface, "GetAccessToken",
      G_VARIANT_TYPE("(si)"),
      [](GVariant* reply, const GError* error) -> AccountToken {
        if (reply == nullptr) return {std::nullopt, session_bus::describe(error)};
        const char* token = nullptr;
        gint32 expiresIn = 0;
        g_variant_get(reply, "(&si)", &token, &expiresIn);
        return {std::string(token), {}};
      },
      std::move(completion));
}

}  // namespace parlevo
