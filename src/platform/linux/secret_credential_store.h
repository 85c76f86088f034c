#pragma once

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <chrono>
#include <memory>

#include "platform/credential_store.h"
#include "platform/linux/glib_ptr.h"

namespace parlevo {

// Secrets in the Secret Service, one item per name and host application, in the
// default collection. Main thread only. Each synchronous call waits on a private main
// context for at most the time-out, so nothing of the default context runs
// meanwhile; storeAsync runs its steps on the default context, which the host pumps,
// under the same time-out and answers through the main queue. Never asks the user
// anything: a locked collection cannot be written.
class SecretCredentialStore final : public CredentialStore {
 public:
  explicit SecretCredentialStore(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
  ~SecretCredentialStore() override;
  SecretCredentialStore(const SecretCredentialStore&) = delete;
  SecretCredentialStore& operator=(const SecretCredentialStore&) = delete;

  bool store(const std::string& name, const std::string& secret) override;
  void storeAsync(const std::string& name, std::string secret,
                  std::function<void(bool stored)> done) override;
  std::optional<std::string> lookup(const std::string& name) override;
  void remove(const std::string& name) override;

 private:
  class Operation;
  class AsyncStore;
  // The connection to the service, opened on first use and again after a failure.
  SecretService* service(Operation& operation);
  void forgetService();

  std::chrono::milliseconds timeout_;
  MainContextPtr context_;
  GObjectPtr<SecretService> service_;
  // Pending asynchronous stores hold it weakly, to drop a failed connection only while
  // this object lives.
  std::shared_ptr<SecretCredentialStore*> self_ = std::make_shared<SecretCredentialStore*>(this);
};

}  // namespace parlevo
