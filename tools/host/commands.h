// The demo host's command table: one command per exported function of the plug-in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlevo::host {

// One call of an export, on the main thread.
struct Invocation {
  void* function = nullptr;  // the export, as dlsym found it
  std::vector<std::string> arguments;
  bool flag = false;  // the command's flag was given
  bool hideSecrets = false;
};

struct Command {
  std::string_view name;
  std::string_view symbol;
  std::string_view synopsis;
  size_t required = 0;
  size_t optional = 0;
  std::string_view flag;  // the one flag it takes, or empty
  // Where its outcome arrives; no methods when the export answers at once.
  std::string_view receiver;
  std::vector<std::string_view> outcomes;
  // Null when every argument list of the right length is fine.
  bool (*accepts)(const std::vector<std::string>& arguments) = nullptr;
  // Calls the export; the answer to print when it answers at once.
  std::optional<std::string> (*call)(const Invocation& invocation) = nullptr;
};

const std::vector<Command>& commands();
const Command* findCommand(std::string_view name);

}  // namespace parlevo::host
