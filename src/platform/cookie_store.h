#pragma once

#include <string>

namespace parlevo {

// The cookies of the plug-in's web views. Main thread. Each call has completed
// (within a bounded wait) when it returns.
class CookieStore {
 public:
  virtual ~CookieStore() = default;
  virtual void deleteAllCookies() = 0;
  // Deletes each cookie that would be sent to the address.
  virtual void deleteCookiesForURL(const std::string& url) = 0;
};

}  // namespace parlevo
