#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Delivers a host message to the bridge now, inside this call. Any thread: off the main
// thread it is queued for the main thread instead. The strings are used only during
// the call.
void deliverHostMessage(const char* receiver, const char* method, const char* param);

// Queues a host message for a later turn of the main queue, never delivering it
// inside the call. Any thread. An absent text reaches the bridge as a null pointer.
void queueHostMessage(std::optional<std::string> receiver, std::optional<std::string> method,
                      std::optional<std::string> param);

}  // namespace parlevo
