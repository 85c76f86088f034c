#include "facebook/facebook_manager.h"

#include <chrono>

#include "facebook/usage_report.h"
#include "host/agent_settings.h"
#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/browser_window.h"
#include "platform/cookie_store.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {
using messages::facebook::kReceiver;
constexpr std::chrono::seconds kUsageReportDelay{10};
}  // namespace

FacebookManager& FacebookManager::sharedManager() {
  // Never destroyed: delayed and background work may still hold it at exit.
  static std::shared_ptr<FacebookManager>* instance =
      new std::shared_ptr<FacebookManager>(create());
  return **instance;
}

std::shared_ptr<FacebookManager> FacebookManager::create() {
  return std::shared_ptr<FacebookManager>(new FacebookManager());
}

void FacebookManager::setAppId(const std::optional<std::string>& appId) {
  {
    std::lock_guard lock(appIdMutex_);
    appId_ = appId;
  }
  // The old client goes now, and with it its login window.
  facebook_ = std::make_shared<Facebook>(appId, weak_from_this(), persisted_);
  // After the persisted token is read: the prewarm loads the window module on the UI
  // thread, and that load holds the dynamic loader's lock, which the token's first read
  // would wait for. Never for the browser and device agents, whose logins need no window.
  const LoginAgent agent = agentSettings().agent;
  if (agent != LoginAgent::Browser && agent != LoginAgent::Device) platform().windows->prewarm();
  platform().mainQueue->postAfter(kUsageReportDelay,
                                  [self = shared_from_this()] { self->publishPluginUsage(); });
}

void FacebookManager::loginWithPermissions(const std::optional<PermissionList>& permissions,
                                           bool forceRelogin) {
  if (forceRelogin) platform().cookies->deleteAllCookies();
  if (!facebook_) {
    logLine("loginWithPermissions called before init. Aborting login process");
    return;
  }
  facebook_->getAccessTokenForPermissions(permissions, !forceRelogin);
}

std::optional<std::string> FacebookManager::getAccessToken() const {
  if (!facebook_) return std::nullopt;
  return facebook_->accessToken();
}

void FacebookManager::tokenResult(const TokenResult& result) {
  if (result.valid) {
    queueHostMessage(kReceiver, messages::facebook::kDidReceiveAccessToken, result.token);
  } else {
    queueHostMessage(kReceiver, messages::facebook::kDidFailWithError, result.error);
  }
}

void FacebookManager::deviceCodeReceived(const std::string& message) {
  queueHostMessage(kReceiver, messages::facebook::kDidReceiveDeviceCode, message);
}

void FacebookManager::publishPluginUsage() {
  platform().backgroundQueue->run([self = shared_from_this()] { sendUsageReport(self->appId()); });
}

std::optional<std::string> FacebookManager::appId() const {
  std::lock_guard lock(appIdMutex_);
  return appId_;
}

}  // namespace parlevo
