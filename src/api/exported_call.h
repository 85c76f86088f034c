#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

// Rule A: null gives the empty text. Bytes that are not UTF-8 give no text.
std::optional<std::string> textArgument(const char* utf8);
// Rule B: null or empty gives no text. Bytes that are not UTF-8 give no text.
std::optional<std::string> optionalTextArgument(const char* utf8);
// Only the lowest byte counts.
inline bool booleanArgument(int32_t value) {
  return (value & 0xFF) != 0;
}
// A malloc'd copy the caller frees, or null.
char* stringResult(const std::optional<std::string>& text);

// Logs "<name> called off the main thread", the first time only for each name. Any
// thread.
void refuseOffMainThread(const char* name) noexcept;

// The body with no exception reaching the host, holding the main queue back until it
// returns when on the main thread.
template <class Result, class Body>
Result guardedCall(const char* name, Result fallback, Body& body, MainQueue& queue,
                   bool onMain) noexcept {
  if (onMain) queue.hold();
  Result result = fallback;
  try {
    result = body();
  } catch (const std::exception&) {
    logLine("%@ failed with an internal error", {name});
  } catch (...) {
    logLine("%@ failed with an internal error", {name});
  }
  if (onMain) queue.release();
  return result;
}

// Runs an exported function's body on the main thread, the only one the core runs on.
// From any other thread the body does not run and the call gives `fallback`.
template <class Result, class Body>
Result exportedCall(const char* name, Result fallback, Body&& body) noexcept {
  MainQueue& queue = *platform().mainQueue;
  if (!queue.isMainThread()) {
    refuseOffMainThread(name);
    return fallback;
  }
  return guardedCall(name, fallback, body, queue, true);
}

template <class Body>
void exportedCall(const char* name, Body&& body) noexcept {
  exportedCall<int>(name, 0, [&] {
    body();
    return 0;
  });
}

}  // namespace parlevo
