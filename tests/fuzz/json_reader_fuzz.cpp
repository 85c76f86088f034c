// Arbitrary bytes through the JSON reader, and every tree it reads through the writer:
// neither may crash, and a tree the writer accepts must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "discarding_platform.h"
#include "support/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static parlevo::DiscardingPlatform platform;
  auto object =
      parlevo::objectFromJsonString(std::string(reinterpret_cast<const char*>(data), size));
  if (!object) return 0;
  auto text = parlevo::JSONStringFromObject(object);
  if (text.empty()) return 0;  // a fragment, or a number too large to be written
  auto again = parlevo::objectFromJsonString(text);
  if (!again || *again != *object) __builtin_trap();
  return 0;
}
