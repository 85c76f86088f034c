// The JSON writer and reader against plain nlohmann::json dump and parse on the same
// fixed inputs: a small object and a 64 KiB list.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "discarding_platform.h"
#include "support/json_text.h"

namespace {

using nlohmann::json;

// About 200 bytes: what a profile or a share result looks like.
const json& smallObject() {
  // Built on first use and then shared, so both libraries work on the same object. nlohmann::json
  // turns a braced list of pairs that start with a string into an object, as for "picture", and
  // the plain strings of "friends" into an array.
  static const json value = {
      {"id", "1234567890123456"},
      {"name", "Player One"},
      {"email", "player.one@example.com"},
      {"score", 4200},
      {"ratio", 0.75},
      {"verified", true},
      {"locale", "fr_FR"},
      {"friends", {"1001", "1002", "1003"}},
      {"picture", {{"url", "https://img.example.com/p/1234.jpg"}, {"width", 50}}}};
  return value;
}

// A list of friend-like entries, about 64 KiB once written.
const json& longList() {
  static const json value = [] {
    json list = json::array();
    int i = 0;
    // Each check writes out the whole list, so entries are added sixteen at a time between checks.
    // The list ends at 65536 bytes or slightly more.
    while (list.dump().size() < 64 * 1024) {
      for (int end = i + 16; i < end; ++i) {
        // For i = 1 this gives id "100001", score 37 and online false. The accented letter puts
        // text outside ASCII in every entry.
        list.push_back({{"id", std::to_string(100000 + i)},
                        {"name", "Friend \u00e9 " + std::to_string(i)},
                        {"score", i * 37},
                        {"online", i % 3 == 0}});
      }
    }
    return list;
  }();
  return value;
}

const std::string& smallText() {
  static const std::string text = smallObject().dump();
  return text;
}

const std::string& longText() {
  static const std::string text = longList().dump();
  return text;
}

void oursWrite(benchmark::State& state, const json& value) {
  parlevo::DiscardingPlatform platform;
  // Copied once before the loop, so the deep copy is not part of the measured time.
  const std::optional<json> object = value;
  for (auto _ : state) {
    auto text = parlevo::JSONStringFromObject(object);
    // Keeps the compiler from dropping a result that nobody reads.
    benchmark::DoNotOptimize(text.data());
  }
}

void plainDump(benchmark::State& state, const json& value) {
  for (auto _ : state) {
    auto text = value.dump();
    benchmark::DoNotOptimize(text.data());
  }
}

void oursRead(benchmark::State& state, const std::string& text) {
  parlevo::DiscardingPlatform platform;
  const std::optional<std::string> input = text;
  for (auto _ : state) {
    auto object = parlevo::objectFromJsonString(input);
    benchmark::DoNotOptimize(&object);
  }
  // Iterations times the input size lets the report show bytes per second, the same way for both
  // readers.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void plainParse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto object = json::parse(text);
    benchmark::DoNotOptimize(&object);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

// The first part of each name, json_write or json_read, is the key under which main sets the
// allowed ratio.
BENCHMARK_CAPTURE(oursWrite, small, smallObject())->Name("json_write/small/parlevo");
BENCHMARK_CAPTURE(plainDump, small, smallObject())->Name("json_write/small/nlohmann");
BENCHMARK_CAPTURE(oursWrite, long, longList())->Name("json_write/64KiB/parlevo");
BENCHMARK_CAPTURE(plainDump, long, longList())->Name("json_write/64KiB/nlohmann");
BENCHMARK_CAPTURE(oursRead, small, smallText())->Name("json_read/small/parlevo");
BENCHMARK_CAPTURE(plainParse, small, smallText())->Name("json_read/small/nlohmann");
BENCHMARK_CAPTURE(oursRead, long, longText())->Name("json_read/64KiB/parlevo");
BENCHMARK_CAPTURE(plainParse, long, longText())->Name("json_read/64KiB/nlohmann");
