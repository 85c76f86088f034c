// Implements CredentialStore on libsecret's asynchronous calls, each public call
// bounded by one deadline: on a private main context for the synchronous calls, on
// the default context for storeAsync. Items use the schema
// "org.parlevo.Credential" with the attributes "application" (the host
// application's name) and "name"; the label names both, never the secret. Does not
// unlock anything and does not create a collection when there is no default one.
// The item-path calls answer a lookup without building item proxies.
#define SECRET_API_SUBJECT_TO_CHANGE
#include "platform/linux/secret_credential_store.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/linux/app_paths.h"
#include "platform/linux/glib_deadline.h"
#include "platform/linux/secret_credential_schema.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/path.h"

namespace parlevo {

namespace {

// D-Bus strings must be UTF-8.
std::string validUtf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

// Owns the attribute table and the strings it points to.
class Attributes {
 public:
  explicit Attributes(const std::string& name)
      : application_(validUtf8(applicationName())), name_(validUtf8(name)) {
    table_ = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table_, const_cast<char*>("application"), application_.data());
    g_hash_table_insert(table_, const_cast<char*>("name"), name_.data());
  }
  ~Attributes() { g_hash_table_unref(table_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  GHashTable* table() const { return table_; }
  std::string label() const { return "Parlevo credential " + name_ + " for " + application_; }

 private:
  std::string application_;
  std::string name_;
  GHashTable* table_;
};

// Without an address or the standard socket, GLib would try to launch a bus of its own.
bool sessionBusConfigured() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat info;
  std::string socket = appendPathComponent(runtime, "bus");
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

// One public call: the private context is the thread's default and a single deadline
// cancels whatever step is running when it passes.
class SecretCredentialStore::Operation {
 public:
  Operation(GMainContext* context, std::chrono::milliseconds timeout)
      : context_(context), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);
    timer_ = attachDeadline(cancellable_, timeout, context_);
  }
  ~Operation() {
    g_source_destroy(timer_);
    g_source_unref(timer_);
    g_object_unref(cancellable_);
    g_main_context_pop_thread_default(context_);
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Starts a step and iterates the private context until it has answered; cancelled
  // steps answer too, with an error.
  template <typename Start>
  GAsyncResult* wait(Start start) {
    GAsyncResult* result = nullptr;
    start(cancellable_, &Operation::finished, &result);
    while (result == nullptr) g_main_context_iteration(context_, TRUE);
    return result;
  }

 private:
  static void finished(GObject*, GAsyncResult* result, gpointer data) {
    *static_cast<GAsyncResult**>(data) = G_ASYNC_RESULT(g_object_ref(result));
  }

  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* timer_;
};

// One storeAsync: its steps answer on the default context; the deadline cancels the
// running step, which then answers with an error. Deletes itself once answered.
class SecretCredentialStore::AsyncStore {
 public:
  AsyncStore(SecretCredentialStore& store, SecretService* service, const std::string& name,
             const std::string& secret, std::function<void(bool)> done)
      : store_(store.self_),
        service_(SECRET_SERVICE(g_object_ref(service))),
        attributes_(name),
        value_(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain")),
        cancellable_(g_cancellable_new()),
        timer_(attachDeadline(cancellable_, store.timeout_, g_main_context_default())),
        done_(std::move(done)) {}
  ~AsyncStore() {
    g_source_destroy(timer_);
    g_source_unref(timer_);
    g_object_unref(cancellable_);
    secret_value_unref(value_);
    if (collection_ != nullptr) g_object_unref(collection_);
    g_object_unref(service_);
  }
  AsyncStore(const AsyncStore&) = delete;
  AsyncStore& operator=(const AsyncStore&) = delete;

  void start() {
    secret_collection_for_alias(service_, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                cancellable_, &AsyncStore::foundCollection, this);
  }

 private:
  static void foundCollection(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AsyncStore*>(data);
    GError* error = nullptr;
    self->collection_ = secret_collection_for_alias_finish(result, &error);
    if (error != nullptr) {
      g_error_free(error);
      self->finish(false, true);
      return;
    }
    // Unlocking could show a prompt; a locked collection counts as unavailable.
    if (self->collection_ == nullptr || secret_collection_get_locked(self->collection_)) {
      self->finish(false, false);
      return;
    }
    std::string label = self->attributes_.label();
    secret_item_create(self->collection_, credentialSchema(), self->attributes_.table(),
                       label.c_str(), self->value_, SECRET_ITEM_CREATE_REPLACE, self->cancellable_,
                       &AsyncStore::created, self);
  }

  static void created(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AsyncStore*>(data);
    SecretItem* item = secret_item_create_finish(result, nullptr);
    if (item != nullptr) g_object_unref(item);
    self->finish(item != nullptr, item == nullptr);
  }

  void finish(bool stored, bool connectionFailed) {
    if (auto store = store_.lock(); store && connectionFailed && (*store)->service_ == service_) {
      (*store)->forgetService();
    }
    platform().mainQueue->post([done = std::move(done_), stored] { done(stored); });
    delete this;
  }

  std::weak_ptr<SecretCredentialStore*> store_;
  SecretService* service_;
  Attributes attributes_;
  SecretValue* value_;
  SecretCollection* collection_ = nullptr;
  GCancellable* cancellable_;
  GSource* timer_;
  std::function<void(bool)> done_;
};

SecretCredentialStore::SecretCredentialStore(std::chrono::milliseconds timeout)
    : timeout_(timeout), context_(g_main_context_new()) {}

SecretCredentialStore::~SecretCredentialStore() {
  forgetService();
  // Let the service's proxies see their last events before the context goes.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_unref(context_);
}

void SecretCredentialStore::forgetService() {
  if (service_ != nullptr) g_object_unref(service_);
  service_ = nullptr;
}

SecretService* SecretCredentialStore::service(Operation& operation) {
  if (service_ != nullptr || !sessionBusConfigured()) return service_;
  // Our own connection object, so that its proxies belong to the private context.
  GAsyncResult* result = operation.wait([](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, c, cb, d);
  });
  service_ = secret_service_open_finish(result, nullptr);
  g_object_unref(result);
  return service_;
}

bool SecretCredentialStore::store(const std::string& name, const std::string& secret) {
  Operation operation(context_, timeout_);
  SecretService* connection = service(operation);
  if (connection == nullptr) return false;
  GAsyncResult* found = operation.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_collection_for_alias(connection, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, c,
                                cb, d);
  });
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_finish(found, &error);
  g_object_unref(found);
  if (collection == nullptr || secret_collection_get_locked(collection)) {
    // Unlocking could show a prompt; a locked collection counts as unavailable.
    if (collection != nullptr) g_object_unref(collection);
    if (error != nullptr) {
      g_error_free(error);
      forgetService();
    }
    return false;
  }
  Attributes attributes(name);
  std::string label = attributes.label();
  SecretValue* value =
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GAsyncResult* created = operation.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_item_create(collection, credentialSchema(), attributes.table(), label.c_str(), value,
                       SECRET_ITEM_CREATE_REPLACE, c, cb, d);
  });
  secret_value_unref(value);
  g_object_unref(collection);
  SecretItem* item = secret_item_create_finish(created, nullptr);
  g_object_unref(created);
  if (item == nullptr) {
    forgetService();
    return false;
  }
  g_object_unref(item);
  return true;
}

void SecretCredentialStore::storeAsync(const std::string& name, std::string secret,
                                       std::function<void(bool stored)> done) {
  SecretService* connection = service_;
  if (connection == nullptr) {
    // Opening the connection is a bounded wait of its own, once per connection.
    Operation operation(context_, timeout_);
    connection = service(operation);
  }
  if (connection == nullptr) {
    platform().mainQueue->post([done = std::move(done)] { done(false); });
    return;
  }
  (new AsyncStore(*this, connection, name, secret, std::move(done)))->start();
}

std::optional<std::string> SecretCredentialStore::lookup(const std::string& name) {
  Operation operation(context_, timeout_);
  SecretService* connection = service(operation);
  if (connection == nullptr) return std::nullopt;
  Attributes attributes(name);
  // One SearchItems call; locked items are passed over, never unlocked.
  GAsyncResult* searched = operation.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_service_search_for_dbus_paths(connection, credentialSchema(), attributes.table(), c, cb,
                                         d);
  });
  GError* error = nullptr;
  gchar** unlocked = nullptr;
  secret_service_search_for_dbus_paths_finish(connection, searched, &unlocked, nullptr, &error);
  g_object_unref(searched);
  if (error != nullptr) {
    g_error_free(error);
    forgetService();
    return std::nullopt;
  }
  std::optional<std::string> secret;
  if (unlocked != nullptr && unlocked[0] != nullptr) {
    const gchar* path = unlocked[0];
    GAsyncResult* got = operation.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      secret_service_get_secret_for_dbus_path(connection, path, c, cb, d);
    });
    SecretValue* value = secret_service_get_secret_for_dbus_path_finish(connection, got, &error);
    g_object_unref(got);
    if (value != nullptr) {
      gsize size = 0;
      const gchar* bytes = secret_value_get(value, &size);
      secret = std::string(bytes, size);
      secret_value_unref(value);
    }
    if (error != nullptr) {
      g_error_free(error);
      forgetService();
    }
  }
  g_strfreev(unlocked);
  return secret;
}

void SecretCredentialStore::remove(const std::string& name) {
  Operation operation(context_, timeout_);
  SecretService* connection = service(operation);
  if (connection == nullptr) return;
  Attributes attributes(name);
  // Deletes unlocked items only, so it never needs a prompt.
  GAsyncResult* cleared = operation.wait([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    secret_service_clear(connection, credentialSchema(), attributes.table(), c, cb, d);
  });
  GError* error = nullptr;
  secret_service_clear_finish(connection, cleared, &error);
  g_object_unref(cleared);
  if (error != nullptr) {
    g_error_free(error);
    forgetService();
  }
}

}  // namespace parlevo
