#pragma once

#include <optional>
#include <string>

namespace parlevo {

// The user's protected secret store, one item per name for this host application.
// Any thread, calls from several threads taking turns. Every call returns within a
// short bound and never raises a prompt.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // False when the secret could not be stored (no service, locked, time-out).
  virtual bool store(const std::string& name, const std::string& secret) = 0;
  // Absent when there is no item or the store cannot be reached.
  virtual std::optional<std::string> lookup(const std::string& name) = 0;
  virtual void remove(const std::string& name) = 0;
};

}  // namespace parlevo
