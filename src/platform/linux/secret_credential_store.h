#pragma once

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/credential_store.h"
#include "platform/linux/glib_ptr.h"

typedef struct _SecretService SecretService;

namespace parlevo {

class BoundedWait;
struct SecretLibrary;

// Secrets in the Secret Service, one item per name and host application, in the
// default collection. Any thread, one call at a time: each call waits on a private
// main context for at most the time-out, so nothing of the default context runs
// meanwhile, and a call from another thread waits for the one under way. Never asks
// the user anything: a locked collection cannot be written. libsecret is opened when the
// store is made, as the plug-in loads; where it is absent the store behaves as where
// no Secret Service answers.
class SecretCredentialStore final : public CredentialStore {
 public:
  explicit SecretCredentialStore(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(1000),
      const char* library = "libsecret-1.so.0");
  ~SecretCredentialStore() override;
  SecretCredentialStore(const SecretCredentialStore&) = delete;
  SecretCredentialStore& operator=(const SecretCredentialStore&) = delete;

  bool store(const std::string& name, const std::string& secret) override;
  std::optional<std::string> lookup(const std::string& name) override;
  void remove(const std::string& name) override;

 private:
  // The connection to the service, opened on first use and again after a failure.
  SecretService* service(BoundedWait& wait);
  void forgetService();

  std::chrono::milliseconds timeout_;
  std::unique_ptr<const SecretLibrary> secret_;  // null without libsecret
  MainContextPtr context_;
  GObjectPtr<SecretService> service_;
  // Where each item was last found or written, by itemKey().
  std::map<std::string, std::string> itemPaths_;
  std::mutex mutex_;  // one call at a time owns the context and the connection
};

}  // namespace parlevo
