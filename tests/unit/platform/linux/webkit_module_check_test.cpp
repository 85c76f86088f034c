#include "platform/linux/webkit_module_check.h"

#include <gtest/gtest.h>

#include <string>

namespace parlevo {
namespace {

constexpr int kSize = static_cast<int>(sizeof(ParlevoWebKitModule));

TEST(WebKitModuleMismatch, AcceptsOnlyThePluginsOwnVersionAndSize) {
  const std::string version = std::to_string(PARLEVO_WEBKIT_VERSION);
  struct Case {
    int version;
    int size;
    std::optional<std::string> mismatch;
  };
  const Case cases[] = {
      {PARLEVO_WEBKIT_VERSION, kSize, std::nullopt},
      {PARLEVO_WEBKIT_VERSION + 1, kSize,
       "the window module has interface version " + std::to_string(PARLEVO_WEBKIT_VERSION + 1) +
           ", this plug-in needs version " + version},
      {PARLEVO_WEBKIT_VERSION - 1, kSize,
       "the window module has interface version " + std::to_string(PARLEVO_WEBKIT_VERSION - 1) +
           ", this plug-in needs version " + version},
      // Version 1 read and set a frame with two functions where setSize is one now.
      {1, kSize + 8,
       "the window module has interface version 1, this plug-in needs version " + version},
      // The version comes first: a table of another version has any size.
      {PARLEVO_WEBKIT_VERSION + 1, 16,
       "the window module has interface version " + std::to_string(PARLEVO_WEBKIT_VERSION + 1) +
           ", this plug-in needs version " + version},
      {PARLEVO_WEBKIT_VERSION, kSize - 8,
       "the window module's interface table has " + std::to_string(kSize - 8) +
           " bytes, this plug-in needs " + std::to_string(kSize)},
      {PARLEVO_WEBKIT_VERSION, kSize + 8,
       "the window module's interface table has " + std::to_string(kSize + 8) +
           " bytes, this plug-in needs " + std::to_string(kSize)},
  };
  for (const Case& c : cases) {
    ParlevoWebKitModule table{};
    table.version = c.version;
    table.size = c.size;
    EXPECT_EQ(webKitModuleMismatch(&table), c.mismatch) << c.version << " " << c.size;
  }
}

TEST(WebKitModuleMismatch, RefusesAMissingTable) {
  EXPECT_EQ(webKitModuleMismatch(nullptr), "the window module gave no interface table");
}

}  // namespace
}  // namespace parlevo
