#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "parlevo/parlevo.h"
#include "recorded_message.h"

namespace parlevo::testing {

// The built plug-in driven as a game host drives it: opened with dlopen, every export
// bound by name, and the recording bridge in this program's player plug-ins folder
// (<executable>_Data/Plugins), the very file the plug-in finds, so both see one record.
// Main thread only. The plug-in stays loaded when this goes, as in a host.
class PluginHost {
 public:
  // Throws when the plug-in, one of its exports or the bridge is missing.
  explicit PluginHost(const std::string& path);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  decltype(&UnitySendMessage) queueHostMessage = nullptr;
  decltype(&_parlevoPump) pump = nullptr;
  decltype(&_parlevoSetSetting) setSetting = nullptr;
  decltype(&_facebookInit) facebookInit = nullptr;
  decltype(&_facebookLogin) facebookLogin = nullptr;
  decltype(&_facebookGetAccessToken) facebookGetAccessToken = nullptr;
  decltype(&_facebookShowDialog) facebookShowDialog = nullptr;
  decltype(&_sharingFetchAccountsWithAccountType) sharingFetchAccountsWithAccountType = nullptr;
  decltype(&_sharingPerformRequestWithAccount) sharingPerformRequestWithAccount = nullptr;
  decltype(&_sharingCanShareItems) sharingCanShareItems = nullptr;
  decltype(&_sharingShareItems) sharingShareItems = nullptr;
  decltype(&_sharingSharingArrayFromItems) sharingSharingArrayFromItems = nullptr;
  decltype(&_twitterLogin) twitterLogin = nullptr;
  decltype(&_twitterShowWebIntent) twitterShowWebIntent = nullptr;
  decltype(&_twitterPostImage) twitterPostImage = nullptr;

  // _facebookGetAccessToken's text, freed as a host frees it.
  std::optional<std::string> accessToken() const;

  // What the bridge has delivered and nobody took yet.
  RecordedMessages& delivered() const { return *delivered_; }

  // Pumps once a frame, running `eachFrame` after each pump, until `count` messages are
  // delivered or `limit` has passed.
  void pumpUntil(size_t count, std::chrono::milliseconds limit,
                 const std::function<void()>& eachFrame = {},
                 std::chrono::microseconds frame = std::chrono::milliseconds(2)) const;
  // pumpUntil, then a few frames more for anything that should not follow; answers and
  // forgets what was delivered.
  RecordedMessages pumpForMessages(
      size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(10),
      const std::function<void()>& eachFrame = {},
      std::chrono::microseconds frame = std::chrono::milliseconds(2)) const;
  // Pumps once a frame for `span`; what arrives stays delivered.
  void pumpFor(std::chrono::milliseconds span,
               std::chrono::microseconds frame = std::chrono::milliseconds(2)) const;

 private:
  void* plugin_ = nullptr;
  RecordedMessages* delivered_ = nullptr;
};

// Readable failures: gtest finds this beside the type.
void PrintTo(const RecordedMessage& message, std::ostream* out);

// The plug-in's log lines on standard error, which goes to a file of this process while
// this lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The plug-in's lines written since the last call, without their prefix.
  std::vector<std::string> take();

 private:
  std::string path_;
  int saved_;
  std::streamoff offset_ = 0;
};

}  // namespace parlevo::testing
