#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Hands a host message to the bridge. Any thread: off the main thread it hops there
// first. The strings are used only during the call.
void UnitySendMessage(const char* receiver, const char* method, const char* param);

// Queues a host message for a later turn of the main queue, never delivering it
// inside the call. Any thread. An absent text reaches the bridge as a null pointer.
void unitySendMessage(std::optional<std::string> receiver, std::optional<std::string> method,
                      std::optional<std::string> param);

}  // namespace parlevo
