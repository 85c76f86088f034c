// The Unity package as a game runs it: the stand-in engine under Mono boots the
// package's scripts as a player or the editor does, and they drive the real plug-in,
// bridge and windows against the emulator. Each layout is built the way Unity lays it
// out: a player (Game.x86_64 with its natives flat in Game_Data/Plugins/, or in
// Game_Data/Plugins/x86_64/ as Unity 6's newer players put them) or the editor (an
// executable named Unity, the package under Library/PackageCache/, nothing in
// Assets/Plugins/).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "emulator_process.h"

namespace parlevo::testing {
namespace {

namespace fs = std::filesystem;

enum class Layout { Player, NestedPlayer, Editor };

struct GameRun {
  int status = -1;
  std::vector<std::string> lines;  // the game's standard output
  std::string errors;              // its standard error: the plug-in's log and Mono's
};

// One game folder of a layout, made afresh per test suite.
class Game {
 public:
  Game(Layout layout, const fs::path& root) : layout_(layout) {
    const fs::path managed = PARLEVO_UNITY_MANAGED_DIR;
    const fs::path package = PARLEVO_UNITY_PACKAGE_DIR;
    const auto engine = {"UnityEngine.dll", "UnityEditor.dll", "StandInEngine.dll", "StandIn.exe"};
    if (layout != Layout::Editor) {
      // A name of its own per player: its own stores, so its own first login.
      const std::string name = layout == Layout::Player ? "Game" : "NewerGame";
      executable_ = root / (name + ".x86_64");
      engineDir_ = root / (name + "_Data") / "Managed";
      scriptDir_ = engineDir_;
      pluginsDir_ = root / (name + "_Data") / "Plugins";
      if (layout == Layout::NestedPlayer) pluginsDir_ /= "x86_64";
      workDir_ = root;
      scripts_ = {"Parlevo.Runtime.dll", "Assembly-CSharp.dll"};
      // A player build puts every Linux plug-in into its plug-ins folder.
      fs::create_directories(pluginsDir_);
      for (const auto& native : fs::directory_iterator(package / kNatives)) {
        if (native.path().extension() == ".so") fs::copy(native.path(), pluginsDir_);
      }
    } else {
      executable_ = root / "Editor" / "Unity";
      engineDir_ = root / "Editor" / "Data" / "Managed";
      workDir_ = root / "Project";
      scriptDir_ = workDir_ / "Library" / "ScriptAssemblies";
      const fs::path cached = workDir_ / "Library" / "PackageCache" /
                              ("com.parlevo.social@" + std::string(PARLEVO_UNITY_VERSION));
      pluginsDir_ = cached / kNatives;
      scripts_ = {"Parlevo.Runtime.dll", "Parlevo.Editor.dll", "Assembly-CSharp.dll"};
      fs::create_directories(workDir_ / "Assets");
      fs::create_directories(cached.parent_path());
      fs::copy(package, cached, fs::copy_options::recursive);
      fs::create_directories(scriptDir_);
    }
    fs::create_directories(engineDir_);
    fs::create_directories(executable_.parent_path());
    // The engine embeds Mono: its runtime, under the engine's own name.
    fs::copy_file(PARLEVO_MONO, executable_);
    for (const char* file : engine) fs::copy(managed / file, engineDir_);
    for (const auto& file : scripts_) fs::copy(managed / file, scriptDir_);
  }

  // Runs the scenario to its end, with `extra` added to the environment.
  GameRun play(const std::string& scenario, const std::vector<std::string>& extra = {}) const {
    const fs::path errors = workDir_ / "stderr.txt";
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      int err = open(errors.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
      dup2(err, STDERR_FILENO);
      close(out[0]);
      if (chdir(workDir_.c_str()) != 0) _exit(126);
      setenv("STANDIN_SCENARIO", scenario.c_str(), 1);
      // The loader path Unity gives its plug-ins.
      setenv("LD_LIBRARY_PATH", pluginsDir_.c_str(), 1);
      for (const auto& setting : extra) putenv(const_cast<char*>(setting.c_str()));
      std::vector<std::string> args{executable_.string(), (engineDir_ / "StandIn.exe").string(),
                                    layout_ == Layout::Editor ? "editor" : "player",
                                    engineDir_.string()};
      for (const auto& file : scripts_) args.push_back((scriptDir_ / file).string());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(executable_.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    GameRun run;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    std::ifstream in(errors);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
  }

 private:
  static constexpr const char* kNatives = "Runtime/Plugins/Linux/x86_64";
  Layout layout_;
  fs::path executable_, engineDir_, scriptDir_, pluginsDir_, workDir_;
  std::vector<std::string> scripts_;
};

bool has(const GameRun& run, const std::string& line) {
  return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

std::string describe(const GameRun& run) {
  std::string all = "status " + std::to_string(run.status) + "\n";
  for (const auto& line : run.lines) all += line + "\n";
  return all + "stderr:\n" + run.errors;
}

// What every run must show: a clean end, no script error, no token in the log, and a
// bridge found (the plug-in logs each message it cannot hand over).
void expectClean(const GameRun& run) {
  EXPECT_EQ(run.status, 0) << describe(run);
  for (const auto& line : run.lines) {
    EXPECT_EQ(line.rfind("error:", 0), std::string::npos) << line;
    EXPECT_EQ(line.rfind("exception:", 0), std::string::npos) << line;
  }
  EXPECT_EQ(run.errors.find("EMUTOKEN"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("UnitySendMessage("), std::string::npos) << run.errors;
}

class UnityGame : public ::testing::TestWithParam<Layout> {
 protected:
  static void SetUpTestSuite() {
    emulator = new EmulatorProcess();
    emulator->exportHostSettings();
    // Twitter's API host apart from its web host, where the callback page lives.
    setenv("PARLEVO_TWITTER_API_HOST", emulator->host("127.0.0.2").c_str(), 1);
    root = new fs::path(fs::temp_directory_path() / ("parlevo-unity." + std::to_string(getpid())));
    player = new Game(Layout::Player, *root / "player");
    nestedPlayer = new Game(Layout::NestedPlayer, *root / "nested-player");
    editor = new Game(Layout::Editor, *root / "editor");
  }
  static void TearDownTestSuite() {
    delete player;
    delete nestedPlayer;
    delete editor;
    fs::remove_all(*root);
    delete root;
    delete emulator;
  }
  void SetUp() override { emulator->reset(); }
  const Game& game() const {
    switch (GetParam()) {
      case Layout::Player:
        return *player;
      case Layout::NestedPlayer:
        return *nestedPlayer;
      case Layout::Editor:
        break;
    }
    return *editor;
  }
  size_t authorizeRequests() { return emulator->requests("/oauth/authorize").size(); }

  static EmulatorProcess* emulator;
  static fs::path* root;
  static Game* player;
  static Game* nestedPlayer;
  static Game* editor;
};

EmulatorProcess* UnityGame::emulator = nullptr;
fs::path* UnityGame::root = nullptr;
Game* UnityGame::player = nullptr;
Game* UnityGame::nestedPlayer = nullptr;
Game* UnityGame::editor = nullptr;

// The first run logs in through the window, the next (a new process, the same keyring)
// reuses the token without a page. A player forces runInBackground on meanwhile; the
// editor leaves the project's setting off, and its tick pumps while the flow holds the
// focus and play mode runs no frames.
TEST_P(UnityGame, LoginThenTheNextRunReusesTheToken) {
  const bool inEditor = GetParam() == Layout::Editor;
  emulator->setScenario({{"auto_submit", true}});
  for (size_t runs = 1; runs <= 2; ++runs) {
    GameRun run = game().play("login");
    expectClean(run);
    EXPECT_TRUE(has(run, "event AccessTokenReceived EMUTOKEN123abc")) << describe(run);
    EXPECT_TRUE(has(run, "AccessToken EMUTOKEN123abc")) << describe(run);
    EXPECT_TRUE(has(run, inEditor ? "runInBackground during False" : "runInBackground during True"))
        << describe(run);
    EXPECT_TRUE(has(run, "runInBackground after False")) << describe(run);
    // The second run's token comes within the first frame, before the focus goes.
    EXPECT_EQ(has(run, "editor unfocused"), inEditor && runs == 1) << describe(run);
    EXPECT_EQ(authorizeRequests(), 1u) << describe(run);
  }
}

TEST_P(UnityGame, WindowFlowsAndTheUploadReachTheirEvents) {
  const std::string web = "https://" + emulator->host();
  const std::string status = "Größe \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC";  // "Größe ✓ 日本"
  const std::string answer = R"({"text":"Größe ✓ 日本"})";
  struct Case {
    const char* scenario;
    nlohmann::json emulator;
    std::string event;
  };
  const Case cases[] = {
      {"dialog",
       {{"auto_submit", true}},
       "event DialogFinished " + web + "/dialog/return?post_id=123_456"},
      {"twitter",
       {{"auto_submit", true}, {"twitter_callback", "https://127.0.0.1:{port}/twitter/callback"}},
       "event TwitterLoginFinished " + web +
           "/twitter/callback?oauth_token=REQ123&oauth_verifier=EMUVERIFIER"},
      {"upload", {{"upload_body", answer}}, "event ImagePosted " + answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    emulator->setScenario(c.emulator);
    GameRun run = game().play(c.scenario, {"STANDIN_STATUS=" + status});
    expectClean(run);
    EXPECT_TRUE(has(run, c.event)) << describe(run);
  }
  // The status went out as UTF-8 in the upload's form body.
  auto uploads = emulator->requests("/1.1/statuses/update_with_media.json");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_NE(EmulatorProcess::body(uploads[0]).find("\r\n\r\n" + status + "\r\n"),
            std::string::npos);
}

// The login by a device code, chosen and given its client token from code: the game
// hears the code (a player with runInBackground on, the editor with the project's
// setting left alone), the player enters it elsewhere, and the token arrives as from
// the window.
TEST_P(UnityGame, ADeviceLoginShowsTheCodeThenTheTokenArrives) {
  emulator->setScenario({{"device_interval", 1}});
  const bool inEditor = GetParam() == Layout::Editor;
  GameRun run = game().play("device");
  expectClean(run);
  EXPECT_TRUE(has(run, "event DeviceCodeReceived https://" + emulator->host() + "/device 420"))
      << describe(run);
  EXPECT_TRUE(has(run, inEditor ? "runInBackground code False" : "runInBackground code True"))
      << describe(run);
  EXPECT_TRUE(has(run, "event AccessTokenReceived EMUTOKEN123abc")) << describe(run);
  EXPECT_TRUE(has(run, "runInBackground after False")) << describe(run);
  auto asked = emulator->requests("/device/login");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(EmulatorProcess::body(asked[0]),
            "access_token=4242%7CCLIENTTOKEN0&scope=email,user_friends");
  EXPECT_EQ(run.errors.find("CLIENTTOKEN0"), std::string::npos) << run.errors;
}

std::string layoutName(const ::testing::TestParamInfo<Layout>& layout) {
  switch (layout.param) {
    case Layout::Player:
      return "Player";
    case Layout::NestedPlayer:
      return "NestedPlayer";
    case Layout::Editor:
      break;
  }
  return "Editor";
}

// A new Init ends a device login under way without a message: the player's setting
// comes back then, not with an outcome that never comes.
TEST_P(UnityGame, AnInitEndsTheDeviceLoginAndGivesTheSettingBack) {
  const bool inEditor = GetParam() == Layout::Editor;
  emulator->setScenario({{"device_interval", 1}});
  GameRun run = game().play("reinit");
  expectClean(run);
  EXPECT_TRUE(has(run, inEditor ? "runInBackground code False" : "runInBackground code True"))
      << describe(run);
  EXPECT_TRUE(has(run, "runInBackground reinit False")) << describe(run);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UnityGame,
                         ::testing::Values(Layout::Player, Layout::NestedPlayer, Layout::Editor),
                         layoutName);

// A script reload while the Twitter window is open: the editor drains and resets the
// package, unloads the scripts' domain, keeps iterating GLib, and boots them again;
// the next flow's event arrives in the new domain. The project has Run In Background
// on, so play mode keeps its frames, and the package leaves that setting as it is.
TEST_F(UnityGame, ScriptReloadWithAWindowOpenLeavesTheNextFlowWorking) {
  emulator->setScenario({{"facebook_logged_in", true}});
  GameRun run = editor->play("reload");
  expectClean(run);
  const std::vector<std::string> expected = {"boot 1", "runInBackground during True", "reloading",
                                             "boot 2", "runInBackground during True"};
  std::vector<std::string> seen;
  for (const auto& line : run.lines) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, expected) << describe(run);
  EXPECT_TRUE(has(run, "event AccessTokenReceived EMUTOKEN123abc")) << describe(run);
  EXPECT_TRUE(has(run, "runInBackground after True")) << describe(run);
}

}  // namespace
}  // namespace parlevo::testing
