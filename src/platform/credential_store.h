#pragma once

#include <functional>
#include <optional>
#include <string>

namespace parlevo {

// The user's protected secret store, one item per name for this host application.
// Main thread. Every call returns within a short bound and never raises a prompt.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // False when the secret could not be stored (no service, locked, time-out).
  virtual bool store(const std::string& name, const std::string& secret) = 0;
  // Stores without waiting. `done` runs later on the main thread, never inside this
  // call, exactly once and within the same bound, with what store() would have
  // returned.
  virtual void storeAsync(const std::string& name, std::string secret,
                          std::function<void(bool stored)> done) = 0;
  // Absent when there is no item or the store cannot be reached.
  virtual std::optional<std::string> lookup(const std::string& name) = 0;
  virtual void remove(const std::string& name) = 0;
};

}  // namespace parlevo
