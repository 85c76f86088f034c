/*
 * Decides between hardware and software rendering against a temporary folder that stands in for
 * the device folder. Each test fills the folder with plain files named like device nodes and
 * passes it to hasHardwareRendering, together with an override value or null for none.
 */
#include "platform/linux/webkit/hardware_rendering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace parlevo {
namespace {

namespace fs = std::filesystem;

class HardwareRenderingTest : public ::testing::Test {
 protected:
  HardwareRenderingTest() {
    // A writable array, because mkdtemp replaces the X's in place with the name of the folder it
    // creates.
    char pattern[] = "/tmp/parlevo-dri.XXXXXX";
    root = mkdtemp(pattern);
  }
  ~HardwareRenderingTest() override { fs::remove_all(root); }

  std::string node(const std::string& name,
                   fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write) {
    std::string path = root + "/" + name;
    std::ofstream{path};
    // Set after the file is created, since even a file with no permissions has to be created
    // first.
    fs::permissions(path, permissions);
    return path;
  }

  std::string root;
};

TEST_F(HardwareRenderingTest, ARenderNodeThisProcessMayOpenMeansAGpu) {
  node("card0");
  node("renderD128");
  EXPECT_TRUE(hasHardwareRendering(root, nullptr));
}

TEST_F(HardwareRenderingTest, NoRenderNodeMeansSoftware) {
  EXPECT_FALSE(hasHardwareRendering(root, nullptr));
  EXPECT_FALSE(hasHardwareRendering(root + "/missing", nullptr));
  node("card0");  // a display device alone renders nothing
  EXPECT_FALSE(hasHardwareRendering(root, nullptr));
}

TEST_F(HardwareRenderingTest, ARenderNodeClosedToThisProcessMeansSoftware) {
  // The superuser bypasses permission bits, so a node with none would still open.
  if (geteuid() == 0) GTEST_SKIP() << "root may open any node";
  node("renderD128", fs::perms::none);
  EXPECT_FALSE(hasHardwareRendering(root, nullptr));
}

TEST_F(HardwareRenderingTest, ForcedSoftwareGlWinsAsMesaReadsIt) {
  // The node is usable in every case, so the value alone decides. Letter case is ignored, and an
  // empty or unrecognised value leaves hardware on.
  node("renderD128");
  struct Case {
    const char* value;
    bool hardware;
  } cases[] = {{"1", false},    {"true", false}, {"YES", false}, {"y", false},   {"0", true},
               {"false", true}, {"no", true},    {"", true},     {"maybe", true}};
  for (const Case& c : cases) EXPECT_EQ(hasHardwareRendering(root, c.value), c.hardware) << c.value;
}

}  // namespace
}  // namespace parlevo
