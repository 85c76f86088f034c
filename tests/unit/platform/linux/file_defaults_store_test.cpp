/*
 * Checks the store that keeps strings and dates in a JSON file below the user's configuration
 * folder, and the functions that choose that folder and the application's name. The fixture
 * redirects the folder to a temporary one through the fake environment. The file is first read
 * when a store is first used, and changes are saved as they are made, so tests open a second store
 * to see what reached the disk. Damaged, unreadable and unwritable files each have their own
 * outcome and log line.
 */
#include "platform/linux/file_defaults_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fake_platform.h"
#include "platform/linux/app_paths.h"

namespace parlevo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

class FileDefaultsStoreTest : public ::testing::Test {
 public:
  FileDefaultsStoreTest() {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char pattern[] = "/tmp/parlevo-defaults.XXXXXX";
    root = mkdtemp(pattern);
    // With these two settings the file is config/Game/defaults.json below the temporary root, away
    // from the real user's settings.
    fake.environment.values["XDG_CONFIG_HOME"] = root + "/config";
    fake.environment.values["PARLEVO_APP_NAME"] = "Game";
  }
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.drain(), 0u);
    // A test that expects a log line must take it itself, or it fails here.
    EXPECT_TRUE(fake.log.take().empty());
    fs::remove_all(root);
  }

  std::string folder() const { return root + "/config/Game"; }
  std::string file() const { return folder() + "/defaults.json"; }
  void writeFile(const std::string& text) const {
    fs::create_directories(folder());
    std::ofstream(file()) << text;
  }
  static std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::FakePlatform fake;
  std::string root;
};

TEST_F(FileDefaultsStoreTest, StringsAndDatesComeBackExactlyInThisRunAndTheNext) {
  // The dates include the epoch, one before it and one with nine digits below the second. The last
  // is about 4.1e18 nanoseconds, beyond the 2^53 up to which a double holds every integer, so
  // storing it as a floating-point number would change it.
  const std::vector<DefaultsValue> values = {
      std::string("read_stream,publish_actions"),
      std::string(""),
      std::string("caf\xc3\xa9 \"quoted\" \\ \n"),
      Clock::now(),
      Clock::time_point(),
      Clock::time_point(std::chrono::nanoseconds(-1'234'567'891)),
      Clock::time_point(std::chrono::nanoseconds(4'102'444'800'123'456'789)),
  };
  {
    FileDefaultsStore store;
    for (size_t i = 0; i < values.size(); ++i) {
      store.setObject(values[i], "key" + std::to_string(i));
      EXPECT_EQ(store.objectForKey("key" + std::to_string(i)), values[i]) << i;
    }
  }
  // A new store stands for the next run: it can only know what the first one wrote to the file.
  FileDefaultsStore later;
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(later.objectForKey("key" + std::to_string(i)), values[i]) << i;
  }
  EXPECT_FALSE(later.objectForKey("missing"));
  EXPECT_FALSE(later.stringForKey("key3")) << "a date is not a string";
  EXPECT_EQ(later.stringForKey("key0"), "read_stream,publish_actions");
}

TEST_F(FileDefaultsStoreTest, AbsentValueAndRemoveBothDeleteTheEntryOnDisk) {
  FileDefaultsStore store;
  store.setObject(DefaultsValue(std::string("a")), "FBStoreAccessPermissions");
  store.setObject(DefaultsValue(Clock::now()), "FBStoreTokenExpiry");
  // Setting nullopt is the other way to remove an entry.
  store.setObject(std::nullopt, "FBStoreTokenExpiry");
  store.removeObjectForKey("FBStoreAccessPermissions");
  EXPECT_FALSE(store.objectForKey("FBStoreTokenExpiry"));
  FileDefaultsStore later;
  EXPECT_FALSE(later.objectForKey("FBStoreTokenExpiry"));
  EXPECT_FALSE(later.objectForKey("FBStoreAccessPermissions"));
  // Removing the last entry leaves a file with an empty object, not a missing file.
  EXPECT_EQ(nlohmann::json::parse(readFile(file())), nlohmann::json::object());
}

TEST_F(FileDefaultsStoreTest, FileIsPrivateAndNoTemporaryFileStaysBehind) {
  FileDefaultsStore store;
  // Five saves in a row, so a temporary file left by one of them would show in the listing below.
  for (int i = 0; i < 5; ++i) store.setObject(DefaultsValue(std::to_string(i)), "k");
  struct stat info;
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
}

TEST_F(FileDefaultsStoreTest, NothingIsReadOrWrittenBeforeFirstUse) {
  // Had the unused store read this text, it would have moved the file aside.
  writeFile("not json");
  { FileDefaultsStore unused; }
  EXPECT_EQ(readFile(file()), "not json");
}

TEST_F(FileDefaultsStoreTest, CorruptFileIsSetAsideWithOneLineAndTreatedAsEmpty) {
  // "[1,2]" and "\"text\"" are valid JSON but no object at the top level, and an existing empty
  // file counts as corrupt too.
  for (std::string text : {"not json", "[1,2]", "{\"k\":", "", "\"text\""}) {
    SCOPED_TRACE(text);
    writeFile(text);
    FileDefaultsStore store;
    EXPECT_FALSE(store.objectForKey("k"));
    EXPECT_EQ(fake.log.take(),
              std::vector<std::string>{"defaults file unreadable; set aside and starting empty"});
    // The loop never removes this copy, so from the second text on it also shows that a newer
    // corrupt file replaces the older copy.
    EXPECT_EQ(readFile(file() + ".corrupt"), text);
    EXPECT_FALSE(fs::exists(file()));
    store.setObject(DefaultsValue(std::string("v")), "k");
    // Once the bad file is out of the way, saving works again in the same run.
    EXPECT_EQ(FileDefaultsStore().stringForKey("k"), "v");
    fs::remove(file());
  }
}

// A file that exists but cannot be read may well be fine: it stays, and nothing of
// this run overwrites it.
TEST_F(FileDefaultsStoreTest, FileThatCannotBeReadIsKeptAndNeverOverwrittenThisRun) {
  const std::string settings = R"({"k":{"type":"string","value":"kept"}})";
  const std::vector<std::string> line = {
      "defaults file could not be read; it is left as it is and nothing is saved this run"};
  struct Case {
    const char* what;
    std::function<void(FileDefaultsStore&)> firstUse;
  };
  const std::vector<Case> cases = {
      // Fails to open as too many open files or a denied permission would (the tests
      // may run as root, and the sanitizers need descriptors of their own).
      {"an open error other than not found (a link loop)",
       [this](FileDefaultsStore& store) {
         fs::remove(file());
         // A link to itself makes opening fail with ELOOP. That is not "not found", so the store
         // may not take the file as absent and start a new one.
         fs::create_symlink(file(), file());
         EXPECT_FALSE(store.objectForKey("k"));
       }},
      {"a read error (a folder in its place)",
       [this](FileDefaultsStore& store) {
         fs::remove(file());
         fs::create_directories(file());
         EXPECT_FALSE(store.objectForKey("k"));
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // Clears away the link or folder that the previous case put in the file's place.
    fs::remove_all(folder());
    writeFile(settings);
    FileDefaultsStore store;
    // The store was built while the file was still good; it meets the damage because it reads only
    // on first use.
    each.firstUse(store);
    EXPECT_EQ(fake.log.take(), line);
    store.setObject(DefaultsValue(std::string("this run")), "k");
    store.setObject(DefaultsValue(std::string("v")), "other");
    // Values set in this run are still served from memory although nothing is saved.
    EXPECT_EQ(store.stringForKey("other"), "v");
    // The line logged at first use covers the whole run; later changes add none.
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_FALSE(fs::exists(file() + ".corrupt"));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"defaults.json"});
    if (fs::is_regular_file(fs::symlink_status(file()))) {
      EXPECT_EQ(readFile(file()), settings);
      EXPECT_EQ(FileDefaultsStore().stringForKey("k"), "kept");
    }
  }
}

TEST_F(FileDefaultsStoreTest, EntriesOfOtherFormsAreKeptButNotReported) {
  // Only k has a form the store reports. The date fails on its fractional 1.5, and bare is not an
  // object with a type.
  writeFile(R"({"flag":{"type":"bool","value":true},"k":{"type":"string","value":"v"},
               "odd":{"type":"date","nanoseconds":1.5},"bare":"text"})");
  FileDefaultsStore store;
  EXPECT_EQ(store.stringForKey("k"), "v");
  for (const char* key : {"flag", "odd", "bare"}) EXPECT_FALSE(store.objectForKey(key)) << key;
  // Any change rewrites the whole file, which is when unknown entries could get lost.
  store.setObject(DefaultsValue(std::string("w")), "other");
  auto saved = nlohmann::json::parse(readFile(file()));
  EXPECT_EQ(saved["flag"], (nlohmann::json{{"type", "bool"}, {"value", true}}));
  EXPECT_EQ(saved["bare"], "text");
}

TEST_F(FileDefaultsStoreTest, FailedWriteLogsOneLinePerChangeAndKeepsTheValueForThisRun) {
  fs::create_directories(root);
  // A plain file where the folder belongs makes creating it fail even for root, whom permissions
  // would not stop.
  std::ofstream(root + "/config") << "a file, not a folder";
  FileDefaultsStore store;
  store.setObject(DefaultsValue(std::string("v")), "k");
  EXPECT_EQ(store.stringForKey("k"), "v");
  const std::vector<std::string> line = {
      "defaults file could not be written; the change is kept for this run only"};
  EXPECT_EQ(fake.log.take(), line);
  // A removal is a change as well, so its failed save logs its own line.
  store.removeObjectForKey("k");
  EXPECT_EQ(fake.log.take(), line);
  store.removeObjectForKey("k");  // nothing to change, nothing to write
  EXPECT_TRUE(fake.log.take().empty());
}

TEST(ApplicationNameTest, ExecutableStemUnlessTheSettingIsAUsableName) {
  struct Case {
    std::string executable;
    std::optional<std::string> setting;
    std::string expected;
  };
  // The name becomes a single folder name, so a setting with a slash, or exactly "." or "..",
  // gives way to the executable's stem; "..x" is an ordinary name and stays. The stem loses only
  // its last extension: my.game.bin gives my.game. Without an executable name, parlevo is used.
  const std::vector<Case> cases = {
      {"/opt/game/Game.x86_64", std::nullopt, "Game"},
      {"/opt/Unity/Editor/Unity", std::nullopt, "Unity"},
      {"/opt/my.game.bin", std::nullopt, "my.game"},
      {"/opt/.hidden", std::nullopt, ".hidden"},
      {"/opt/game/Game.x86_64", "", "Game"},
      {"/opt/game/Game.x86_64", "Custom Name", "Custom Name"},
      {"/opt/game/Game.x86_64", "with.dot", "with.dot"},
      {"/opt/game/Game.x86_64", "..x", "..x"},
      {"/opt/game/Game.x86_64", "a/b", "Game"},
      {"/opt/game/Game.x86_64", "/abs", "Game"},
      {"/opt/game/Game.x86_64", ".", "Game"},
      {"/opt/game/Game.x86_64", "..", "Game"},
      {"", std::nullopt, "parlevo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(applicationNameFor(c.executable, c.setting), c.expected)
        << c.executable << " / " << c.setting.value_or("(unset)");
  }
}

TEST(ApplicationNameTest, BaseFolderFallsBackBelowHomeWhenUnsetOrRelative) {
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // The expected last resort comes from the password database, not from HOME, which the last two
  // cases leave out or make relative.
  const std::string database = entry->pw_dir;
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
  };
  // An empty or relative XDG value counts as unset, and the trailing slash of /home/u/ is not
  // doubled.
  const std::vector<Case> cases = {
      {"/x/config", "/home/u", "/x/config"},
      {std::nullopt, "/home/u", "/home/u/.config"},
      {"", "/home/u/", "/home/u/.config"},
      {"relative/config", "/home/u", "/home/u/.config"},
      {std::nullopt, std::nullopt, (fs::path(database) / ".config").string()},
      {std::nullopt, "relative", (fs::path(database) / ".config").string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(baseDirectoryFor(c.xdg, c.home, ".config"), c.expected)
        << c.xdg.value_or("(unset)") << " / " << c.home.value_or("(unset)");
  }
}

TEST(ApplicationNameTest, FoldersJoinTheBaseAndTheName) {
  testing::FakePlatform fake;
  fake.environment.values = {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}};
  // With no name set, this is the test program's own file name, so renaming the program changes
  // the expected text.
  EXPECT_EQ(configDirectory(), "/home/u/.config/parlevo_linux_tests");
  EXPECT_EQ(dataDirectory(), "/d/parlevo_linux_tests");
  // The setting is changed on the same platform, so the name must be looked up again on each call.
  fake.environment.values["PARLEVO_APP_NAME"] = "Game";
  EXPECT_EQ(configDirectory(), "/home/u/.config/Game");
  EXPECT_EQ(dataDirectory(), "/d/Game");
  EXPECT_TRUE(fake.log.take().empty());
}

}  // namespace
}  // namespace parlevo
