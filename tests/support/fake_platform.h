#pragma once

#include "fake_account_store.h"
#include "fake_browser_windows.h"
#include "fake_clock.h"
#include "fake_cookie_store.h"
#include "fake_credential_store.h"
#include "fake_defaults_store.h"
#include "fake_environment.h"
#include "fake_files.h"
#include "fake_http_client.h"
#include "fake_log.h"
#include "fake_loopback_listener.h"
#include "fake_main_queue.h"
#include "fake_module_loader.h"
#include "fake_share_services.h"
#include "fake_system_browser.h"
#include "platform/platform.h"
#include "recorded_message.h"

namespace parlevo::testing {

// The whole platform as test doubles, installed for the lifetime of the object. Host
// settings point at loopback; the plug-ins folder holds the recording bridge.
class FakePlatform {
 public:
  FakePlatform();
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // The messages the bridge has delivered since the last call, forgotten by it.
  RecordedMessages takeMessages();

  FakeMainQueue mainQueue;
  FakeBackgroundQueue backgroundQueue;
  FakeBackgroundQueue storeQueue{FakeBackgroundQueue::Mode::atOnce};
  FakeLog log;
  FakeModuleLoader modules;
  FakeEnvironment environment;
  FakeClock clock;
  FakeFiles files;
  FakeDefaultsStore defaults;
  FakeCredentialStore credentials;
  FakeCookieStore cookies;
  FakeHttpClient http;
  FakeBrowserWindows windows;
  FakeAccountStore accounts;
  FakeShareServices shares;
  FakeLoopbackListener loopback;
  FakeSystemBrowser browser;
  Platform platform = platformOf(*this);
};

}  // namespace parlevo::testing
