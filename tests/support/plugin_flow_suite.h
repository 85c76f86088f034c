#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "plugin_host_harness.h"

namespace parlevo::testing {

// A suite that drives the built plug-in (PARLEVO_PLUGIN) against one emulator. The
// emulator, the log capture and the plug-in's binding live for the whole suite, which
// starts with _facebookInit("4242"); each test starts with the emulator reset and ends
// with nothing more delivered and exactly `expectedLines` logged. Main thread only.
class PluginFlowSuite : public ::testing::Test {
 protected:
  // From the suite's SetUpTestSuite; `beforeLoading` sets, once the emulator runs and
  // the host settings point at it, what else the plug-in reads from the environment.
  static void startSuite(const std::function<void()>& beforeLoading = {}) {
    emulator = new EmulatorProcess();
    emulator->exportHostSettings();
    if (beforeLoading) beforeLoading();
    log = new LogCapture();
    plugin = new PluginHost(PARLEVO_PLUGIN);
    plugin->delivered().clear();
    plugin->facebookInit("4242");
  }
  static void TearDownTestSuite() {
    delete plugin;  // the plug-in stays loaded; only the binding goes
    delete log;
    delete emulator;
  }
  void SetUp() override { emulator->reset(); }
  void TearDown() override {
    // Long enough for a late message from the windows' thread to reach the main queue.
    plugin->pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(plugin->delivered(), RecordedMessages{});
    plugin->delivered().clear();
    EXPECT_EQ(log->take(), expectedLines);
  }

  static inline EmulatorProcess* emulator = nullptr;
  static inline LogCapture* log = nullptr;
  static inline PluginHost* plugin = nullptr;
  std::vector<std::string> expectedLines;
};

}  // namespace parlevo::testing
