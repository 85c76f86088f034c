// The image status upload of a 20 MiB image through the built plug-in, as a host
// drives it (the export called, _parlevoPump every frame until "postImageSucceeded"),
// beside the curl command posting the same body bytes to the same emulator endpoint
// over TLS. The plug-in side also reports how far the host's peak resident set rose
// during the upload over the image size. Runs in a private session against the
// emulator that bench/run-windows starts.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_emulator.h"
#include "plugin_host_harness.h"
#include "process_memory.h"
#include "ratio_summary.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using parlevo::testing::PluginHost;

constexpr size_t kImageSize = 20 * 1024 * 1024;
constexpr const char* kBoundary = "---------------------------14737809831466499882746641449";
constexpr const char* kStatus = "bench upload";
constexpr const char* kAuthorization = "OAuth oauth_signature=\"bench\"";
constexpr const char* kPath = "/1.1/statuses/update_with_media.json";
// The host pumps between short sleeps, as an idle frame loop does.
constexpr auto kFrame = 1ms;

// The image and the multipart body the plug-in builds from it, as files in a folder of
// their own.
class UploadFiles {
 public:
  UploadFiles() {
    char pattern[] = "/tmp/parlevo-upload-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    std::string image(kImageSize, '\0');
    std::mt19937_64 random(5);
    for (size_t i = 0; i + 8 <= image.size(); i += 8) {
      uint64_t word = random();
      std::memcpy(image.data() + i, &word, 8);
    }
    std::ofstream(imagePath(), std::ios::binary) << image;
    std::string delimiter = std::string("--") + kBoundary + "\r\n";
    std::ofstream(bodyPath(), std::ios::binary)
        << delimiter
        << "Content-Disposition: attachment; name=\"media[]\"; filename=\"screenshot.png\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
        << image << "\r\n"
        << delimiter << "Content-Disposition: form-data; name=\"status\"\r\n\r\n"
        << kStatus << "\r\n--" << kBoundary << "--\r\n";
  }
  ~UploadFiles() { std::filesystem::remove_all(folder_); }
  UploadFiles(const UploadFiles&) = delete;
  UploadFiles& operator=(const UploadFiles&) = delete;

  std::string imagePath() const { return folder_ + "/screenshot.png"; }
  std::string bodyPath() const { return folder_ + "/body"; }

 private:
  std::string folder_;
};

struct Fixture {
  PluginHost host{PARLEVO_PLUGIN};
  UploadFiles files;
  std::string url = "https://" + parlevo::bench::emulatorHost() + kPath;
  std::string caFile = std::getenv("PARLEVO_EXTRA_CA_FILE");
};

void uploadWithPlugin(Fixture& f) {
  f.host.twitterPostImage(kStatus, f.files.imagePath().c_str(), kAuthorization);
  f.host.pumpUntil(1, 60s, {}, kFrame);
  auto messages = std::exchange(f.host.delivered(), {});
  if (messages.size() != 1 || messages[0].method != "postImageSucceeded") {
    throw std::runtime_error("the plug-in's upload did not succeed");
  }
}

void uploadWithCurl(Fixture& f) {
  std::string type = std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
  std::string data = "@" + f.files.bodyPath();
  std::vector<const char*> argv{"curl",       "--silent",      "--fail",         "--output",
                                "/dev/null",  "--cacert",      f.caFile.c_str(), "-H",
                                type.c_str(), "--data-binary", data.c_str(),     f.url.c_str(),
                                nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv.data()),
                   environ) != 0) {
    throw std::runtime_error("cannot start curl");
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("curl's upload did not succeed");
  }
}

// One upload from each side must put the same bytes on the wire.
void checkSameBody(Fixture& f) {
  parlevo::bench::emulatorControl("POST", "/_emulator/reset");
  uploadWithPlugin(f);
  uploadWithCurl(f);
  auto records = nlohmann::json::parse(
      parlevo::bench::emulatorControl("GET", std::string("/_emulator/requests?path=") + kPath));
  if (records.size() != 2 || records[0]["body_sha256"] != records[1]["body_sha256"] ||
      records[0]["headers"]["content-type"] != records[1]["headers"]["content-type"]) {
    throw std::runtime_error("the plug-in and curl did not post the same body");
  }
  parlevo::bench::emulatorControl("POST", "/_emulator/reset");
}

void plugin(benchmark::State& state, Fixture* f) {
  double rise = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Heap the last upload freed but malloc kept would hide this upload's rise.
    malloc_trim(0);
    parlevo::bench::resetPeakResidentSize();
    uint64_t before = parlevo::bench::residentSize();
    state.ResumeTiming();
    uploadWithPlugin(*f);
    state.PauseTiming();
    rise = static_cast<double>(parlevo::bench::peakResidentSize() - before);
    state.ResumeTiming();
  }
  state.counters["peak_rise/image"] = rise / static_cast<double>(kImageSize);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageSize));
}

void curl(benchmark::State& state, Fixture* f) {
  for (auto _ : state) uploadWithCurl(*f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageSize));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    Fixture fixture;
    checkSameBody(fixture);
    for (auto [name, run] :
         {std::pair{"upload/20MiB/parlevo", &plugin}, std::pair{"upload/20MiB/curl", &curl}}) {
      benchmark::RegisterBenchmark(name, run, &fixture)
          ->Iterations(1)
          ->Repetitions(10)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    // Within 1.2x of curl.
    parlevo::bench::RatioSummary summary({{"upload", 1.2}});
    benchmark::RunSpecifiedBenchmarks(&summary);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "upload bench: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
