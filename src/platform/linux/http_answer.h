#pragma once

#include <string>

#include "platform/loopback_listener.h"

namespace parlevo {

// The bytes of a loopback server's answer: an HTML page in UTF-8 that nobody caches and
// that sends no referrer on, on a connection that then closes. An answer that cannot be
// sent as it is (a status out of range, a redirect address with control characters)
// becomes a plain 500.
std::string httpAnswerText(const LoopbackAnswer& answer);

}  // namespace parlevo
