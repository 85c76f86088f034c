#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "recorded_message.h"

namespace parlevo::testing {

// The built plug-in's sharing functions, bound by name as a host binds them.
struct SharingPlugin {
  SharingPlugin();
  void (*fetch)(const char*, const char*) = nullptr;
  void (*perform)(const char*, const char*, const char*, int32_t, const char*) = nullptr;
  int32_t (*canShare)(const char*, const char*) = nullptr;
  void (*share)(const char*, const char*) = nullptr;
  void (*pump)() = nullptr;
};

void PrintTo(const RecordedMessage& message, std::ostream* out);

// What the recording bridge beside this executable has delivered.
RecordedMessages& delivered();

// Pumps as a game does every frame until a message arrives or the limit passes, then a
// few frames more; answers and forgets what was delivered.
RecordedMessages pumpForMessage(SharingPlugin& plugin,
                                std::chrono::milliseconds limit = std::chrono::seconds(10));

// The plug-in's log lines on standard error, without their prefix.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> take();

 private:
  std::string path_;
  int saved_;
  long offset_ = 0;
};

// A service process on the session bus, stopped when this goes.
class BusService {
 public:
  BusService(std::vector<std::string> argv, const std::string& busName,
             const std::map<std::string, std::string>& environment = {});
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;
  void stop();

 private:
  pid_t pid_ = -1;
  std::string busName_;
};

// The test's own bus connection, apart from the plug-in's.
GDBusConnection* testBus();
bool nameHasOwner(const std::string& name);
// A synchronous call; throws with the error's text when it fails.
GVariant* callService(const std::string& name, const std::string& path,
                      const std::string& interface, const std::string& method, GVariant* arguments);

// dbusmock, run with the system's Python.
std::vector<std::string> dbusmock(std::vector<std::string> arguments);

}  // namespace parlevo::testing
