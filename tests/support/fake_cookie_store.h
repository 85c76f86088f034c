#pragma once

#include <string>
#include <vector>

#include "platform/cookie_store.h"

namespace parlevo::testing {

// Records the calls in order, as "all" or "url:<address>".
class FakeCookieStore final : public CookieStore {
 public:
  void deleteAllCookies() override { calls.push_back("all"); }
  void deleteCookiesForURL(const std::string& url) override { calls.push_back("url:" + url); }
  std::vector<std::string> calls;
};

}  // namespace parlevo::testing
