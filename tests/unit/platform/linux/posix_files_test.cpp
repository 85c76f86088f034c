/*
 * Checks PosixFiles against real files in a temporary folder that is removed afterwards. The
 * judging and the reading method are given the same paths and must agree on each, and the appended
 * text is compared in size and at the point where it joins what was there.
 */
#include "platform/linux/posix_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace parlevo {
namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
 public:
  PosixFilesTest() {
    // mkdtemp writes the generated name into this array, so it cannot be a string literal.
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

// A FIFO would block whoever opens it: it is never opened to be judged or read.
TEST_F(PosixFilesTest, OnlyRegularFilesCountAndAFifoNeverBlocks) {
  std::string image = write("image.png", 3 * 1024 * 1024 + 7);
  fs::create_symlink(image, root + "/link.png");
  fs::create_directory(root + "/folder");
  // Readable and writable by its owner, so it is refused for being a FIFO and not for its
  // permissions.
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    bool regular;
  };
  // A link to a regular file counts as one, and so does an empty file.
  for (const Case& c : {
           Case{image, true},
           Case{write("empty", 0), true},
           Case{root + "/link.png", true},
           Case{root + "/folder", false},
           Case{root + "/fifo", false},
           Case{root + "/missing", false},
           Case{"", false},
       }) {
    EXPECT_EQ(files.isReadableRegularFile(c.path), c.regular) << c.path;
    std::string body;
    EXPECT_EQ(files.appendContents(c.path, body), c.regular) << c.path;
  }
}

TEST_F(PosixFilesTest, AppendedContentsAreTheWholeFile) {
  std::string image = write("image.png", 100 * 1024 + 3);
  std::string body = "head";
  ASSERT_TRUE(files.appendContents(image, body));
  // 4 bytes of `head` plus 102,403 from the file make 102,407; the existing text is kept in front.
  EXPECT_EQ(body.size(), 4 + 100 * 1024 + 3u);
  EXPECT_EQ(body.substr(0, 5), "headx");
}

}  // namespace
}  // namespace parlevo
