#include "bench_emulator.h"

#include <curl/curl.h>

#include <cstdlib>
#include <stdexcept>

namespace parlevo::bench {

namespace {

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

std::string emulatorHost() {
  const char* host = std::getenv("PARLEVO_BENCH_EMULATOR");
  if (host == nullptr || *host == '\0') {
    throw std::runtime_error("PARLEVO_BENCH_EMULATOR is not set: run bench/run-windows");
  }
  return host;
}

std::string emulatorControl(const std::string& method, const std::string& target,
                            const std::string& body) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("no curl handle");
  std::string url = "http://" + emulatorHost() + target;
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "POST") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK || status != 200) {
    throw std::runtime_error("emulator control call failed: " + method + " " + target);
  }
  return answer;
}

}  // namespace parlevo::bench
