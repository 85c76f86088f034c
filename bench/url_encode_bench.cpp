// urlEncodeValue against curl_easy_escape on the same fixed inputs.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "support/url_query.h"

namespace {

// Values a game typically sends: words, a message with punctuation, non-ASCII text,
// an address and a token.
constexpr std::array<std::string_view, 6> kShortValues = {
    "hello",
    "I scored 4200 points & reached level 7!",
    "Très bien joué — ✓ 🎮",
    "https://games.example.com/share?id=42&ref=feed",
    "EAAGm0PX4ZCpsBAKZB7cQ2d9ZCx1y3mZAxK8",
    "player@example.com"};

// 64 KiB of mixed ASCII, punctuation and UTF-8.
std::string_view longValue() {
  // Built once, on the first call, which comes before the timed loop. The string is static, so the
  // returned view stays valid.
  static const std::string value = [] {
    constexpr std::string_view kPhrase = "Score: 42/100 & level=7 — ünïcödé ✓ (best) run; ";
    std::string text;
    while (text.size() < 64 * 1024) text += kPhrase;
    // The loop overshoots by less than one phrase; the cut makes the input exactly 65,536 bytes.
    text.resize(64 * 1024);
    return text;
  }();
  return value;
}

// Owns one easy handle for a whole benchmark run, so the loop times the escaping and not the
// handle's setup. A copy would clean up the same handle twice.
class Curl {
 public:
  Curl() : handle_(curl_easy_init()) {}
  ~Curl() { curl_easy_cleanup(handle_); }
  Curl(const Curl&) = delete;
  Curl& operator=(const Curl&) = delete;

  void escape(std::string_view value) {
    // The length is passed because a view need not end in a zero byte. libcurl takes a length of 0
    // as a request to call strlen; the inputs here are all non-empty.
    char* escaped = curl_easy_escape(handle_, value.data(), static_cast<int>(value.size()));
    benchmark::DoNotOptimize(escaped);
    curl_free(escaped);
  }

 private:
  CURL* handle_;
};

// Each iteration escapes every value once.
void ours(benchmark::State& state, std::span<const std::string_view> values) {
  for (auto _ : state) {
    for (auto value : values) {
      auto escaped = parlevo::urlEncodeValue(value);
      benchmark::DoNotOptimize(escaped.data());
    }
  }
  // Items are values, not bytes: 6 per iteration for the short set, 1 for the long text.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void curl(benchmark::State& state, std::span<const std::string_view> values) {
  Curl curl;
  for (auto _ : state) {
    for (auto value : values) curl.escape(value);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void oursShort(benchmark::State& state) {
  ours(state, kShortValues);
}
void curlShort(benchmark::State& state) {
  curl(state, kShortValues);
}
void oursLong(benchmark::State& state) {
  // The temporary array lives until the call returns, so the span over it stays valid throughout.
  ours(state, std::array{longValue()});
}
void curlLong(benchmark::State& state) {
  curl(state, std::array{longValue()});
}

}  // namespace

// RatioSummary pairs names that differ only after the last slash, so both sides of an input must
// share the part before it.
BENCHMARK(oursShort)->Name("url_encode/short/parlevo");
BENCHMARK(curlShort)->Name("url_encode/short/curl");
BENCHMARK(oursLong)->Name("url_encode/64KiB/parlevo");
BENCHMARK(curlLong)->Name("url_encode/64KiB/curl");
