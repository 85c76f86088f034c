#include "platform/linux/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace parlevo {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat info;
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class PrivateFolderTest : public ::testing::Test {
 protected:
  PrivateFolderTest() {
    char pattern[] = "/tmp/parlevo-private.XXXXXX";
    root = mkdtemp(pattern);
  }
  ~PrivateFolderTest() override { fs::remove_all(root); }
  void writeFile(const fs::path& path, mode_t mode) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "data";
    chmod(path.c_str(), mode);
  }

  fs::path root;
};

TEST_F(PrivateFolderTest, NewFolderAndItsMissingParentsAreTheUsersAlone) {
  const fs::path folder = root / "data" / "Game" / "webkit";
  ASSERT_TRUE(makePrivateFolder(folder));
  for (const fs::path& each : {root / "data", root / "data" / "Game", folder}) {
    EXPECT_EQ(modeOf(each), 0700u) << each;
  }
}

// What an earlier version made with the default modes.
TEST_F(PrivateFolderTest, AnEarlierFoldersModesAreMadePrivate) {
  const fs::path folder = root / "webkit";
  writeFile(folder / "cookies.sqlite", 0644);
  writeFile(folder / "storage" / "origins" / "salt", 0664);
  fs::permissions(folder / "storage", fs::perms(0755));
  fs::permissions(folder, fs::perms(0755));
  const fs::path elsewhere = root / "not-ours";
  writeFile(elsewhere, 0644);
  fs::create_symlink(elsewhere, folder / "link");
  ASSERT_TRUE(makePrivateFolder(folder));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder / "cookies.sqlite"), 0600u);
  EXPECT_EQ(modeOf(folder / "storage"), 0700u);
  EXPECT_EQ(modeOf(folder / "storage" / "origins"), 0700u);
  EXPECT_EQ(modeOf(folder / "storage" / "origins" / "salt"), 0600u);
  EXPECT_EQ(modeOf(elsewhere), 0644u) << "a link's target is left alone";
}

TEST_F(PrivateFolderTest, AnEmptiedFolderKeepsNothingOfAnEarlierRun) {
  const fs::path cache = root / "cache" / "Game" / "webkit";
  writeFile(cache / "hsts-storage.sqlite", 0644);
  ASSERT_TRUE(makeEmptyPrivateFolder(cache));
  EXPECT_TRUE(fs::is_empty(cache));
  EXPECT_EQ(modeOf(cache), 0700u);
}

TEST_F(PrivateFolderTest, APrivateFileIsMadeEmptyOrHasItsModeFixed) {
  ASSERT_TRUE(makePrivateFile(root / "new.sqlite"));
  EXPECT_EQ(fs::file_size(root / "new.sqlite"), 0u);
  EXPECT_EQ(modeOf(root / "new.sqlite"), 0600u);
  writeFile(root / "old.sqlite", 0644);
  ASSERT_TRUE(makePrivateFile(root / "old.sqlite"));
  EXPECT_EQ(fs::file_size(root / "old.sqlite"), 4u) << "its contents stay";
  EXPECT_EQ(modeOf(root / "old.sqlite"), 0600u);
}

TEST_F(PrivateFolderTest, AFileInThePlaceOfTheFolderFails) {
  writeFile(root / "webkit", 0644);
  EXPECT_FALSE(makePrivateFolder(root / "webkit"));
  EXPECT_FALSE(makeEmptyPrivateFolder(root / "webkit" / "cache"));
}

}  // namespace
}  // namespace parlevo
