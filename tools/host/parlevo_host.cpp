// parlevo-host: loads the plug-in with dlopen as a game host does, installs the
// printing bridge module, pumps the main queue like a frame loop and runs exported
// calls given on the command line. Links neither GTK nor the plug-in.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands.h"
#include "emulator_child.h"
#include "print_bridge.h"
#include "shown_text.h"

namespace {

using parlevo::host::Command;
using parlevo::host::Invocation;

// These are the process exit statuses. 0 means that the awaited messages came, not that they
// reported success: a failure message such as didFailWithError is an outcome too.
constexpr int kOutcomeArrived = 0;
constexpr int kTimedOut = 1;
constexpr int kCannotRun = 2;
constexpr auto kFrame = std::chrono::milliseconds(16);

// Kept apart from other runtime errors so that main can print the usage text after the message for
// a bad command line, and the message alone for a failure while running.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One command of the line, parsed. `command` points into the static command table; the
// invocation's function pointer stays null until runSteps looks up the symbol.
struct Step {
  const Command* command;
  Invocation invocation;
};

struct Options {
  bool help = false;
  double timeoutSeconds = 30;
  std::optional<std::string> scenario;
  bool real = false;
  std::optional<std::string> loginAgent;
  std::optional<std::string> clientTokenFile;
  std::string plugin = PARLEVO_HOST_PLUGIN;
  std::vector<Step> steps;
};

// Messages in arrival order, as the bridge reports them.
std::vector<std::pair<std::string, std::string>> arrived;

// The bridge's listener takes no context pointer, so the messages go to a global. The strings are
// copied, and null becomes an empty string because building a std::string from null is undefined.
// The list is only appended to, which is why an index taken earlier still marks the same point
// later.
void noteMessage(const char* receiver, const char* method) {
  arrived.emplace_back(receiver ? receiver : "", method ? method : "");
}

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: parlevo-host [OPTIONS] COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n"
               "Loads the plug-in as a game host does and runs the commands in order, each\n"
               "until its outcome message arrives. Prints \"message RECEIVER METHOD PARAM\"\n"
               "per host message and \"result COMMAND VALUE\" per direct answer. Exit status:\n"
               "0 every outcome arrived, 1 a time-out passed, 2 the commands could not run.\n"
               "\nOptions:\n"
               "  --timeout SECONDS         wait for each outcome this long (default 30)\n"
               "  --emulator-scenario JSON  posted to the emulator's scenario before running\n"
               "  --plugin PATH             the plug-in to load (default %s)\n"
               "  --login-agent AGENT       window, browser or device: where logins, dialogs and\n"
               "                            the tweet intent run (PARLEVO_LOGIN_AGENT); the\n"
               "                            browser is xdg-open's, and its answer comes back to\n"
               "                            the plug-in's loopback address; device logs in to\n"
               "                            Facebook by the code the didReceiveDeviceCode line\n"
               "                            shows, entered at its address\n"
               "  --facebook-client-token-file PATH\n"
               "                            the app's client token for the device login, read\n"
               "                            from the file's first line and given to the plug-in\n"
               "                            with _parlevoSetSetting (with the emulator and the\n"
               "                            device agent, a stand-in token is given otherwise)\n"
               "  --real                    no emulator: reach the real services\n"
               "  --help                    this text\n"
               "With the emulator, each {emulator} in an argument becomes its 127.0.0.1:PORT.\n"
               "\nCommands:\n",
               PARLEVO_HOST_PLUGIN);
  // The list comes from the command table, so a new entry shows up here by itself. The
  // string_views are copied to strings because %s needs a terminated one.
  for (const Command& command : parlevo::host::commands()) {
    std::fprintf(out, "  %-20s %s\n", std::string(command.name).c_str(),
                 std::string(command.synopsis).c_str());
  }
}

// Expects at least one word, the command name; parseOptions makes sure of that.
Step parseStep(const std::vector<std::string>& words) {
  const Command* command = parlevo::host::findCommand(words.front());
  if (command == nullptr) throw UsageError("unknown command " + words.front());
  Step step{command, {}};
  for (size_t i = 1; i < words.size(); ++i) {
    // The flag may stand anywhere after the name and does not count as an argument:
    // "facebook-login email --force" gives one argument and flag = true. For a command without a
    // flag, the same word would be an ordinary argument.
    if (!command->flag.empty() && words[i] == command->flag) {
      step.invocation.flag = true;
    } else {
      step.invocation.arguments.push_back(words[i]);
    }
  }
  size_t count = step.invocation.arguments.size();
  // The count is tested first because `accepts` may index arguments that only exist when it is
  // right. For send-message, with 2 required and 1 optional, two or three arguments pass and four
  // are refused.
  if (count < command->required || count > command->required + command->optional ||
      (command->accepts != nullptr && !command->accepts(step.invocation.arguments))) {
    throw UsageError("usage: " + std::string(command->name) + " " + std::string(command->synopsis));
  }
  return step;
}

// Options come first and end at the first word without a leading "--"; the rest is commands
// separated by "--". For "--timeout 5 facebook-init 42 -- facebook-token", argc is 7: the option
// loop stops at index 3, the separator at index 5 closes the first step, and reaching index 7
// closes the second.
Options parseOptions(int argc, char** argv) {
  Options options;
  int i = 1;
  // Advances the shared index past the value, so the loop's own ++i then lands on the next option.
  // The value is taken as it is, even if it begins with "--".
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= argc) throw UsageError(option + " needs a value");
    return argv[++i];
  };
  for (; i < argc && std::string(argv[i]).starts_with("--"); ++i) {
    std::string option = argv[i];
    if (option == "--help") {
      options.help = true;
      // Returns before the commands are looked at, so --help works without one.
      return options;
    } else if (option == "--timeout") {
      std::string text = value(option);
      char* end = nullptr;
      options.timeoutSeconds = std::strtod(text.c_str(), &end);
      // Refuses text without a number, trailing characters as in "5x", zero and negatives. Written
      // as !(x > 0) so that NaN, which fails every comparison, is refused as well.
      if (end == text.c_str() || *end != '\0' || !(options.timeoutSeconds > 0)) {
        throw UsageError("--timeout needs a positive number of seconds");
      }
    } else if (option == "--emulator-scenario") {
      options.scenario = value(option);
    } else if (option == "--plugin") {
      options.plugin = value(option);
    } else if (option == "--real") {
      options.real = true;
    } else if (option == "--login-agent") {
      options.loginAgent = value(option);
      if (options.loginAgent != "window" && options.loginAgent != "browser" &&
          options.loginAgent != "device") {
        throw UsageError("--login-agent needs window, browser or device");
      }
    } else if (option == "--facebook-client-token-file") {
      options.clientTokenFile = value(option);
    } else {
      throw UsageError("unknown option " + option);
    }
  }
  // Checked after the loop, so the two options conflict in either order.
  if (options.real && options.scenario) {
    throw UsageError("--emulator-scenario needs the emulator, not --real");
  }
  std::vector<std::string> words;
  // Runs one past the last argument on purpose: i == argc acts as a closing separator for the
  // final command.
  for (; i <= argc; ++i) {
    if (i == argc || std::string(argv[i]) == "--") {
      // Catches a line with no command, two separators in a row and a separator at the end.
      if (words.empty()) throw UsageError("a command is missing");
      options.steps.push_back(parseStep(words));
      words.clear();
    } else {
      words.emplace_back(argv[i]);
    }
  }
  return options;
}

// Reads the running binary's real path from the kernel, so the result depends neither on the
// working directory nor on how the program was called.
std::filesystem::path executable() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

// Where the plug-in looks for the bridge: "<exe>_Data/Plugins" beside the executable.
std::string bridgePath() {
  // For /opt/demo/parlevo-host the folder is /opt/demo/parlevo-host_Data/Plugins. stem() drops an
  // extension, so renaming the executable moves the folder the bridge is expected in.
  std::filesystem::path exe = executable();
  return (exe.parent_path() / (exe.stem().string() + "_Data") / "Plugins" /
          "VossMonoBridgeMac.bundle")
      .string();
}

// Changes this process's environment, which a library loaded later shares. It has to run once the
// emulator has its port, and before the plug-in is loaded so that even its load-time code sees
// these values. Values already set by the user are overwritten, so an emulator run does not keep a
// host from the shell.
void pointHostSettingsAt(const parlevo::host::EmulatorChild& emulator) {
  std::string host = emulator.host();
  for (const char* name : {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST",
                           "PARLEVO_TWITTER_API_HOST", "PARLEVO_TWITTER_WEB_HOST"}) {
    setenv(name, host.c_str(), 1);
  }
  setenv("PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.1", 1);
  setenv("PARLEVO_EXTRA_CA_FILE", emulator.caFile().c_str(), 1);
}

// Lets a command name the emulator, whose port is known only once it runs: each
// "{emulator}" in an argument becomes its "127.0.0.1:PORT".
void nameEmulatorIn(std::vector<Step>& steps, const std::string& host) {
  constexpr std::string_view kName = "{emulator}";
  for (Step& step : steps) {
    for (std::string& argument : step.invocation.arguments) {
      for (size_t at = argument.find(kName); at != std::string::npos;
           at = argument.find(kName, at + host.size())) {
        argument.replace(at, kName.size(), host);
      }
    }
  }
}

// Looks only at messages from index `first` on. When facebook-login runs twice, the message that
// ended the first run lies before `first` and cannot end the second. Receiver and method must both
// match, as one method name could be used by several receivers.
bool outcomeSince(size_t first, const Command& command) {
  for (size_t i = first; i < arrived.size(); ++i) {
    if (arrived[i].first != command.receiver) continue;
    for (std::string_view method : command.outcomes) {
      if (arrived[i].second == method) return true;
    }
  }
  return false;
}

// Frames until the command's outcome has arrived or the time-out has passed.
bool awaitOutcome(void (*pump)(), size_t first, const Command& command, double seconds) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds));
  // The test comes before the first sleep, so an outcome sent during the call itself ends the wait
  // at once. It also comes before the deadline check, so a message delivered by the last pump
  // still counts. Because the sleep and the pump follow that check, the wait can overrun by a
  // frame plus the time the pump takes.
  while (!outcomeSince(first, command)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kFrame);
    pump();
  }
  return true;
}

// Works in two passes: first the exports are looked up, then the steps run. A missing export is
// therefore found before a command has had an effect, and one run reports the full list of missing
// names.
int runSteps(Options& options, void* plugin) {
  auto pump = reinterpret_cast<void (*)()>(dlsym(plugin, "_parlevoPump"));
  bool missing = pump == nullptr;
  if (missing)
    std::fprintf(stderr, "parlevo-host: %s has no export _parlevoPump\n", options.plugin.c_str());
  for (Step& step : options.steps) {
    std::string symbol(step.command->symbol);
    step.invocation.function = dlsym(plugin, symbol.c_str());
    // Against the real services a token is a real credential, so facebook-token then prints it
    // through hiddenText.
    step.invocation.hideSecrets = options.real;
    if (step.invocation.function == nullptr) {
      std::fprintf(stderr, "parlevo-host: %s has no export %s, needed by %s\n",
                   options.plugin.c_str(), symbol.c_str(), std::string(step.command->name).c_str());
      missing = true;
    }
  }
  if (missing) return kCannotRun;
  for (const Step& step : options.steps) {
    // Taken before the call, because an export may send its outcome before it returns.
    size_t first = arrived.size();
    if (auto answer = step.command->call(step.invocation)) {
      std::printf("result %s %s\n", std::string(step.command->name).c_str(), answer->c_str());
      // Flushed so that the result appears at once even when stdout is a pipe, which is
      // block-buffered.
      std::fflush(stdout);
    }
    // Commands without outcomes do not wait, and no frame runs between them and the next command.
    if (step.command->outcomes.empty()) continue;
    if (!awaitOutcome(pump, first, *step.command, options.timeoutSeconds)) {
      std::fprintf(stderr, "parlevo-host: no outcome of %s within %g s\n",
                   std::string(step.command->name).c_str(), options.timeoutSeconds);
      // A time-out ends the run: the remaining steps are not called.
      return kTimedOut;
    }
  }
  // One last frame for work that commands without an outcome, such as send-message, may have left
  // on the main queue.
  pump();
  return kOutcomeArrived;
}

// The pages the run asked for, without their queries, which can carry credentials.
void printRequests(const parlevo::host::EmulatorChild& emulator) {
  // Needs the emulator still running. An answer that is not JSON throws, and main then exits with
  // 2 whatever the steps' own status was.
  for (const auto& request :
       nlohmann::json::parse(emulator.control("GET", "/_emulator/requests"))) {
    std::printf("request %s %s %s\n", request.value("scheme", "").c_str(),
                request.value("method", "").c_str(),
                parlevo::host::shownText(request.value("path", "").c_str()).c_str());
  }
  std::fflush(stdout);
}

// The client token goes to the plug-in from code, never on a command line that other
// users could read.
void giveClientToken(const Options& options, void* plugin) {
  std::string token;
  // A token file wins in either mode. Without one, only a device login against the emulator gets a
  // token; other runs return early and do not need the _parlevoSetSetting export.
  if (options.clientTokenFile) {
    std::ifstream file(*options.clientTokenFile);
    if (!std::getline(file, token)) {
      throw std::runtime_error("cannot read the client token from " + *options.clientTokenFile);
    }
  } else if (!options.real && options.loginAgent == "device") {
    token = "EMULATORCLIENTTOKEN";  // the emulator takes any
  } else {
    return;
  }
  using SetSetting = void (*)(const char* name, const char* value);
  auto setSetting = reinterpret_cast<SetSetting>(dlsym(plugin, "_parlevoSetSetting"));
  if (setSetting == nullptr) throw std::runtime_error("the plug-in has no _parlevoSetSetting");
  setSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", token.c_str());
}

// Order matters here: emulator, environment, bridge, plug-in, token, steps. The unique_ptr stops
// the emulator on each way out, early returns and exceptions included. The two modules are not
// closed, so function pointers taken from them, and the listener given to the bridge, stay valid
// until the process ends.
int run(Options& options) {
  std::unique_ptr<parlevo::host::EmulatorChild> emulator;
  if (options.real) {
    std::fprintf(stderr,
                 "parlevo-host: warning: --real reaches the real Facebook and Twitter services\n");
  } else {
    emulator = std::make_unique<parlevo::host::EmulatorChild>(
        PARLEVO_HOST_EMULATOR, (executable().parent_path() / "emulator-state").string());
    pointHostSettingsAt(*emulator);
    // Done after parsing, so the argument checks saw the text with "{emulator}" still in it.
    nameEmulatorIn(options.steps, emulator->host());
    if (options.scenario) emulator->control("POST", "/_emulator/scenario", *options.scenario);
  }

  std::string bridge = bridgePath();
  void* bridgeModule = dlopen(bridge.c_str(), RTLD_NOW | RTLD_LOCAL);
  // decltype takes the function's type from the header without using the function, so the host
  // needs no link to the bridge and a changed signature is picked up here.
  auto listen = bridgeModule == nullptr ? nullptr
                                        : reinterpret_cast<decltype(&parlevoPrintBridgeListen)>(
                                              dlsym(bridgeModule, "parlevoPrintBridgeListen"));
  if (listen == nullptr) {
    std::fprintf(stderr, "parlevo-host: no printing bridge module at %s\n", bridge.c_str());
    return kCannotRun;
  }
  // Installed before the plug-in is loaded, so that no message can come before there is a
  // listener. Loading the same file again yields the same module, so the plug-in's own dlopen of
  // this path meets this listener.
  listen(&noteMessage, options.real ? 1 : 0);

  // Set only when the option was given; otherwise a value from the user's environment stays in
  // force.
  if (options.loginAgent) setenv("PARLEVO_LOGIN_AGENT", options.loginAgent->c_str(), 1);
  void* plugin = dlopen(options.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "parlevo-host: cannot load the plug-in: %s\n", dlerror());
    return kCannotRun;
  }
  giveClientToken(options, plugin);
  int status = runSteps(options, plugin);
  // Runs after a time-out too, when the list of requests helps to see how far the command got.
  if (emulator) printRequests(*emulator);
  return status;
}

}  // namespace

// Parsing is finished before anything is started or loaded, so a bad command line has no side
// effects. UsageError is caught first because it is also a std::exception, and the later handler
// would swallow it without the usage text.
int main(int argc, char** argv) {
  try {
    Options options = parseOptions(argc, argv);
    if (options.help) {
      printUsage(stdout);
      return 0;
    }
    return run(options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "parlevo-host: %s\n", error.what());
    printUsage(stderr);
    return kCannotRun;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "parlevo-host: %s\n", error.what());
    return kCannotRun;
  }
}
