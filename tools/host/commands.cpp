/*
 * Holds the table that ties a command name to an exported symbol, its argument counts, the
 * messages that end it and a small adapter that makes the call. An adapter casts the untyped
 * function pointer of the Invocation to the export's C signature, turns the argument strings into
 * C strings and returns text only when the export answers directly. The adapters index arguments
 * without checking, so the caller must first test the count against `required` and `optional` and
 * then run `accepts`. The table is constant once built, and lookups hand out pointers into it.
 */
#include "commands.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "shown_text.h"

namespace parlevo::host {

namespace {

// A text argument; "" stays the empty C string, which the export reads by its own rule.
const char* text(const Invocation& invocation, size_t index) {
  // The pointer belongs to the Invocation's string, so it holds only as long as the Invocation
  // lives unchanged.
  return invocation.arguments[index].c_str();
}

// An optional argument that was left out reaches the export as a null pointer.
const char* optionalText(const Invocation& invocation, size_t index) {
  return index < invocation.arguments.size() ? invocation.arguments[index].c_str() : nullptr;
}

// Nothing checks `Function` against the real export: a wrong parameter list or return type still
// compiles and breaks the call at run time. Change an export's signature and its adapter together.
template <typename Function>
Function* exported(const Invocation& invocation) {
  return reinterpret_cast<Function*>(invocation.function);
}

// Names are matched with case, so "get" is refused. Other input must be a whole decimal int32: "7"
// gives 7, "-1" gives -1, while "7x" stops before the end and gives nothing, as does a number too
// large for the type. Numbers are passed on without a range check, which lets a command try a
// method the export does not know.
std::optional<int32_t> requestMethod(const std::string& name) {
  if (name == "GET") return 0;
  if (name == "POST") return 1;
  if (name == "DELETE") return 2;
  int32_t value = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// The third argument may be left out, so with two words the export gets a null PARAM rather than
// an empty string.
std::optional<std::string> sendMessage(const Invocation& invocation) {
  exported<void(const char*, const char*, const char*)>(invocation)(
      text(invocation, 0), text(invocation, 1), optionalText(invocation, 2));
  return std::nullopt;
}

std::optional<std::string> facebookInit(const Invocation& invocation) {
  exported<void(const char*)>(invocation)(text(invocation, 0));
  return std::nullopt;
}

std::optional<std::string> facebookLogin(const Invocation& invocation) {
  // The flag crosses the C boundary as an int32_t 0 or 1, not as a C++ bool.
  exported<void(const char*, int32_t)>(invocation)(text(invocation, 0), invocation.flag ? 1 : 0);
  return std::nullopt;
}

std::optional<std::string> facebookToken(const Invocation& invocation) {
  // The export hands over a malloc'ed string that this side must free. The printable copy is made
  // first, since `token` is gone after the free; freeing a null token does nothing.
  char* token = exported<char*()>(invocation)();
  std::string shown = invocation.hideSecrets ? hiddenText(token) : shownText(token);
  std::free(token);
  return shown;
}

std::optional<std::string> facebookDialog(const Invocation& invocation) {
  exported<void(const char*, const char*, const char*)>(invocation)(
      text(invocation, 0), text(invocation, 1), text(invocation, 2));
  return std::nullopt;
}

std::optional<std::string> twitterLogin(const Invocation& invocation) {
  exported<void(const char*)>(invocation)(text(invocation, 0));
  return std::nullopt;
}

std::optional<std::string> twitterIntent(const Invocation& invocation) {
  exported<void(const char*, const char*)>(invocation)(text(invocation, 0), text(invocation, 1));
  return std::nullopt;
}

std::optional<std::string> twitterPostImage(const Invocation& invocation) {
  exported<void(const char*, const char*, const char*)>(invocation)(
      text(invocation, 0), text(invocation, 1), text(invocation, 2));
  return std::nullopt;
}

// One required and one optional argument: without OPTIONS_JSON the export sees a null pointer.
std::optional<std::string> sharingFetch(const Invocation& invocation) {
  exported<void(const char*, const char*)>(invocation)(text(invocation, 0),
                                                       optionalText(invocation, 1));
  return std::nullopt;
}

// Index 3 exists because the argument count is checked before `accepts` is called; the command
// requires four arguments.
bool acceptsRequest(const std::vector<std::string>& arguments) {
  return requestMethod(arguments[3]).has_value();
}

// The dereference of the optional relies on acceptsRequest having passed the same string earlier;
// without that check an unknown method name would be undefined behaviour here.
std::optional<std::string> sharingRequest(const Invocation& invocation) {
  exported<void(const char*, const char*, const char*, int32_t, const char*)>(invocation)(
      text(invocation, 0), text(invocation, 1), text(invocation, 2),
      *requestMethod(invocation.arguments[3]), optionalText(invocation, 4));
  return std::nullopt;
}

// The export's int32_t is returned as decimal text without being read as yes or no, so the caller
// prints the number itself.
std::optional<std::string> sharingCanShare(const Invocation& invocation) {
  int32_t answer = exported<int32_t(const char*, const char*)>(invocation)(text(invocation, 0),
                                                                           text(invocation, 1));
  return std::to_string(answer);
}

std::optional<std::string> sharingShare(const Invocation& invocation) {
  exported<void(const char*, const char*)>(invocation)(text(invocation, 0), text(invocation, 1));
  return std::nullopt;
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers to its entries stay valid.
// Initialisers follow the field order of Command: name, symbol, synopsis, required, optional,
// flag, receiver, outcomes, accepts, call. An entry with outcomes makes the host wait for one of
// them, so failure and cancel messages must be listed as well, or such an ending would look like a
// time-out.
const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"send-message",
       "UnitySendMessage",
       "RECEIVER METHOD [PARAM]",
       2,
       1,
       "",
       "",
       {},
       nullptr,
       &sendMessage},
      {"facebook-init", "_facebookInit", "APPID", 1, 0, "", "", {}, nullptr, &facebookInit},
      {"facebook-login",
       "_facebookLogin",
       "PERMS [--force]",
       1,
       0,
       "--force",
       "FacebookMac",
       {"didReceiveAccessToken", "didFailWithError"},
       nullptr,
       &facebookLogin},
      {"facebook-token", "_facebookGetAccessToken", "", 0, 0, "", "", {}, nullptr, &facebookToken},
      {"facebook-dialog",
       "_facebookShowDialog",
       "NAME REDIRECT PARAMS_JSON",
       3,
       0,
       "",
       "FacebookMac",
       {"dialogFinishedWithUrl", "dialogFailed"},
       nullptr,
       &facebookDialog},
      {"twitter-login",
       "_twitterLogin",
       "TOKEN",
       1,
       0,
       "",
       "TwitterMac",
       {"loginFinished", "loginFailed", "loginCanceled"},
       nullptr,
       &twitterLogin},
      {"twitter-intent",
       "_twitterShowWebIntent",
       "TEXT URL",
       2,
       0,
       "",
       "TwitterMac",
       {"webIntentFinished", "webIntentCanceled"},
       nullptr,
       &twitterIntent},
      {"twitter-post-image",
       "_twitterPostImage",
       "STATUS PATH AUTH",
       3,
       0,
       "",
       "TwitterMac",
       {"postImageSucceeded", "postImageFailed"},
       nullptr,
       &twitterPostImage},
      {"sharing-fetch",
       "_sharingFetchAccountsWithAccountType",
       "TYPE [OPTIONS_JSON]",
       1,
       1,
       "",
       "SharingMac",
       {"accessGrantedForAccountsWithUsernames", "accessDeniedToAccounts"},
       nullptr,
       &sharingFetch},
      {"sharing-request",
       "_sharingPerformRequestWithAccount",
       "TYPE USER URL GET|POST|DELETE|N [PARAMS_JSON]",
       4,
       1,
       "",
       "SharingMac",
       {"requestSucceeded", "requestFailedWithError"},
       &acceptsRequest,
       &sharingRequest},
      {"sharing-can-share",
       "_sharingCanShareItems",
       "ITEMS_JSON SERVICE",
       2,
       0,
       "",
       "",
       {},
       nullptr,
       &sharingCanShare},
      {"sharing-share",
       "_sharingShareItems",
       "ITEMS_JSON SERVICE",
       2,
       0,
       "",
       "SharingMac",
       {"didShareItems", "didFailToShareItems"},
       nullptr,
       &sharingShare},
  };
  return table;
}

// A linear search by exact name, null when there is none. Callers may keep the pointer, as it
// points into the static table.
const Command* findCommand(std::string_view name) {
  for (const Command& command : commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace parlevo::host
