// What a program that starts the service emulator needs from it: the port it picked and
// its control API. Not the start itself: each program runs it in its own way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace parlevo::emulator {

// Waits up to `limit` for the emulator started as `child` to write its port to
// `portFile`. When the child ends first, it is reaped and `child` becomes -1. Returns
// the port, or 0 when none came. Blocks; any thread.
int awaitPort(const std::string& portFile, pid_t& child, std::chrono::milliseconds limit);

// One plain HTTP call of the control API on 127.0.0.1:port; the answer's body. Throws
// unless the answer is 200. Blocks; any thread.
std::string control(int port, const std::string& method, const std::string& target,
                    const std::string& body = "");

}  // namespace parlevo::emulator
