#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "facebook/facebook.h"
#include "facebook/permission_text.h"
#include "facebook/persisted_token.h"

namespace parlevo {

// The Facebook front end the exported functions call: keeps the application id, owns
// the current client and turns its token results into host messages for
// "FacebookMac". Main thread, except appId(), which any thread may call.
class FacebookManager : public FacebookDelegate,
                        public std::enable_shared_from_this<FacebookManager> {
 public:
  // The process-wide instance, made on first use and never destroyed.
  static FacebookManager& sharedManager();
  // A separate instance, for a caller that must not share the process-wide one.
  static std::shared_ptr<FacebookManager> create();

  // A new client for the id (which revives the persisted token); the usage report
  // follows 10 seconds later.
  void setAppId(const std::optional<std::string>& appId);
  // A forced relogin first deletes every cookie, even before initialisation.
  void loginWithPermissions(const std::optional<PermissionList>& permissions, bool forceRelogin);
  std::optional<std::string> getAccessToken() const;
  void tokenResult(const TokenResult& result) override;
  void deviceCodeReceived(const std::string& message) override;
  // Hands the usage report to the background queue.
  void publishPluginUsage();
  void showDialog(const std::optional<std::string>& dialog, std::optional<nlohmann::json> params,
                  const std::optional<std::string>& redirectUrl);

  // A copy of the application id of the last initialisation. Any thread.
  std::optional<std::string> appId() const;

 private:
  FacebookManager() = default;

  mutable std::mutex appIdMutex_;
  std::optional<std::string> appId_;
  std::shared_ptr<Facebook> facebook_;
  // Shared by this manager's clients, so that a token kept only for this run survives
  // the next initialisation.
  std::shared_ptr<PersistedToken> persisted_ = std::make_shared<PersistedToken>();
};

}  // namespace parlevo
