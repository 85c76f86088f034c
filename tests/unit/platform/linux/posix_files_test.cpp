#include "platform/linux/posix_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace parlevo {
namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
 public:
  PosixFilesTest() {
    char pattern[] = "/tmp/parlevo-files.XXXXXX";
    root = mkdtemp(pattern);
  }
  ~PosixFilesTest() override { fs::remove_all(root); }

  std::string write(const std::string& name, size_t size) const {
    std::string path = root + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    return path;
  }

  std::string root;
  PosixFiles files;
};

TEST_F(PosixFilesTest, FileSizeIsTheLengthOfRegularFilesOnly) {
  std::string image = write("image.png", 3 * 1024 * 1024 + 7);
  fs::create_symlink(image, root + "/link.png");
  fs::create_directory(root + "/folder");
  struct Case {
    std::string path;
    std::optional<uint64_t> size;
  };
  for (const Case& c : {
           Case{image, 3 * 1024 * 1024 + 7},
           Case{write("empty", 0), 0},
           Case{root + "/link.png", 3 * 1024 * 1024 + 7},
           Case{root + "/folder", std::nullopt},
           Case{root + "/missing", std::nullopt},
           Case{"", std::nullopt},
       }) {
    EXPECT_EQ(files.fileSize(c.path), c.size) << c.path;
  }
}

TEST_F(PosixFilesTest, AppendedContentsMatchTheSize) {
  std::string image = write("image.png", 100 * 1024 + 3);
  std::string body = "head";
  ASSERT_TRUE(files.appendContents(image, body));
  EXPECT_EQ(body.size(), 4 + *files.fileSize(image));
  EXPECT_EQ(body.substr(0, 5), "headx");
}

}  // namespace
}  // namespace parlevo
