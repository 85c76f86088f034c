// Implements CredentialStore on libsecret's asynchronous calls, each public call
// bounded by one deadline on a private main context. Items use the schema
// "org.parlevo.Credential" with the attributes "application" (the host
// application's name) and "name"; the label names both, never the secret. Does not
// unlock anything and does not create a collection when there is no default one.
// The item-path calls answer a lookup without building item proxies.
#include "platform/linux/secret_credential_store.h"

#include <string>
#include <utility>

#include "platform/linux/app_paths.h"
#include "platform/linux/bounded_wait.h"
#include "platform/linux/secret_credential_schema.h"
#include "platform/linux/secret_library.h"
#include "platform/linux/session_bus.h"

namespace parlevo {

namespace {

// D-Bus strings must be UTF-8.
std::string validUtf8(const std::string& text) {
  g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  return valid;
}

// Owns the attribute table and the strings it points to.
class Attributes {
 public:
  explicit Attributes(const std::string& name)
      : application_(validUtf8(applicationName())), name_(validUtf8(name)) {
    table_.reset(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table_.get(), const_cast<char*>("application"), application_.data());
    g_hash_table_insert(table_.get(), const_cast<char*>("name"), name_.data());
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  GHashTable* table() const { return table_.get(); }
  std::string label() const { return "Parlevo credential " + name_ + " for " + application_; }

 private:
  std::string application_;
  std::string name_;
  GLibPtr<GHashTable, g_hash_table_unref> table_;
};

// What an item is known by between calls: its name and the host application.
std::string itemKey(const std::string& name) {
  return applicationName() + '\0' + name;
}

// The value's own release, which g_autoptr would take from libsecret at link time.
class Value {
 public:
  Value(const SecretLibrary& secret, SecretValue* value) : secret_(secret), value_(value) {}
  ~Value() {
    if (value_ != nullptr) secret_.valueUnref(value_);
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  SecretValue* get() const { return value_; }

 private:
  const SecretLibrary& secret_;
  SecretValue* value_;
};

}  // namespace

SecretCredentialStore::SecretCredentialStore(std::chrono::milliseconds timeout, const char* library)
    : timeout_(timeout), secret_(openSecretLibrary(library)), context_(g_main_context_new()) {}

SecretCredentialStore::~SecretCredentialStore() {
  forgetService();
  // Let the service's proxies see their last events before the context goes.
  while (g_main_context_iteration(context_.get(), FALSE)) {
  }
}

void SecretCredentialStore::forgetService() {
  service_.reset();
}

SecretService* SecretCredentialStore::service(BoundedWait& wait) {
  if (service_ != nullptr || secret_ == nullptr || !session_bus::configured()) {
    return service_.get();
  }
  const SecretLibrary& secret = *secret_;
  // Our own connection object, so that its proxies belong to the private context.
  g_autoptr(GAsyncResult) result =
      wait.answer([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret.serviceOpen(secret.serviceGetType(), nullptr, SECRET_SERVICE_OPEN_SESSION, c, cb, d);
      });
  service_.reset(secret.serviceOpenFinish(result, nullptr));
  return service_.get();
}

bool SecretCredentialStore::store(const std::string& name, const std::string& text) {
  std::lock_guard lock(mutex_);
  BoundedWait wait(context_.get(), timeout_);
  SecretService* connection = service(wait);
  if (connection == nullptr) return false;
  const SecretLibrary& secret = *secret_;
  g_autoptr(GAsyncResult) found =
      wait.answer([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret.collectionForAlias(connection, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, c,
                                  cb, d);
      });
  g_autoptr(GError) error = nullptr;
  g_autoptr(SecretCollection) collection = secret.collectionForAliasFinish(found, &error);
  if (collection == nullptr || secret.collectionGetLocked(collection)) {
    // Unlocking could show a prompt; a locked collection counts as unavailable.
    if (error != nullptr) forgetService();
    return false;
  }
  Attributes attributes(name);
  std::string label = attributes.label();
  Value value(secret, secret.valueNew(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  g_autoptr(GAsyncResult) created =
      wait.answer([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret.itemCreate(collection, credentialSchema(), attributes.table(), label.c_str(),
                          value.get(), SECRET_ITEM_CREATE_REPLACE, c, cb, d);
      });
  g_autoptr(SecretItem) item = secret.itemCreateFinish(created, nullptr);
  if (item == nullptr) {
    forgetService();
    return false;
  }
  itemPaths_[itemKey(name)] = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
  return true;
}

std::optional<std::string> SecretCredentialStore::lookup(const std::string& name) {
  std::lock_guard lock(mutex_);
  BoundedWait wait(context_.get(), timeout_);
  SecretService* connection = service(wait);
  if (connection == nullptr) return std::nullopt;
  const SecretLibrary& secret = *secret_;
  Attributes attributes(name);
  auto read = [&](const std::string& path) {
    return [&secret, connection, &path](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      secret.serviceGetSecretForDbusPath(connection, path.c_str(), c, cb, d);
    };
  };
  // The item last found or written is read while the search runs: when the search
  // finds it again, as it nearly always does, both round trips take the time of one.
  const std::string key = itemKey(name);
  const auto found = itemPaths_.find(key);
  const std::string known = found != itemPaths_.end() ? found->second : std::string();
  GAsyncResult* searchedNow = nullptr;
  GAsyncResult* readNow = nullptr;
  // One SearchItems call; locked items are passed over, never unlocked.
  wait.begin(
      [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret.serviceSearchForDbusPaths(connection, credentialSchema(), attributes.table(), c, cb,
                                         d);
      },
      &searchedNow);
  if (!known.empty()) wait.begin(read(known), &readNow);
  wait.settle([&] { return searchedNow != nullptr && (known.empty() || readNow != nullptr); });
  g_autoptr(GAsyncResult) searched = searchedNow;
  g_autoptr(GAsyncResult) readEarly = readNow;

  g_autoptr(GError) error = nullptr;
  g_auto(GStrv) unlocked = nullptr;
  secret.serviceSearchForDbusPathsFinish(connection, searched, &unlocked, nullptr, &error);
  if (error != nullptr) {
    forgetService();
    return std::nullopt;
  }
  if (unlocked == nullptr || unlocked[0] == nullptr) {
    itemPaths_.erase(key);
    return std::nullopt;
  }
  const std::string path = unlocked[0];
  itemPaths_[key] = path;
  g_autoptr(GAsyncResult) got = path == known
                                    ? static_cast<GAsyncResult*>(g_steal_pointer(&readEarly))
                                    : wait.answer(read(path));
  Value value(secret, secret.serviceGetSecretForDbusPathFinish(connection, got, &error));
  if (error != nullptr) forgetService();
  if (value.get() == nullptr) return std::nullopt;
  gsize size = 0;
  const gchar* bytes = secret.valueGet(value.get(), &size);
  return std::string(bytes, size);
}

void SecretCredentialStore::remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  BoundedWait wait(context_.get(), timeout_);
  SecretService* connection = service(wait);
  if (connection == nullptr) return;
  const SecretLibrary& secret = *secret_;
  Attributes attributes(name);
  // Deletes unlocked items only, so it never needs a prompt.
  g_autoptr(GAsyncResult) cleared =
      wait.answer([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        secret.serviceClear(connection, credentialSchema(), attributes.table(), c, cb, d);
      });
  g_autoptr(GError) error = nullptr;
  secret.serviceClearFinish(connection, cleared, &error);
  if (error != nullptr) forgetService();
  itemPaths_.erase(itemKey(name));
}

}  // namespace parlevo
