#pragma once

#include <gio/gio.h>

#include <string>

namespace parlevo {

// Extra trust anchors for the web views (the emulator's self-signed certificate in
// tests), on top of the system's, which WebKit checks itself. Main thread.
class WebViewTrust {
 public:
  explicit WebViewTrust(const std::string& caFile);  // empty or unreadable: no extra anchors
  ~WebViewTrust();
  WebViewTrust(const WebViewTrust&) = delete;
  WebViewTrust& operator=(const WebViewTrust&) = delete;

  // True when the certificate chains to an extra anchor, is valid now and names
  // the address's host.
  bool accepts(GTlsCertificate* certificate, const std::string& address) const;

 private:
  GTlsDatabase* database_ = nullptr;
};

}  // namespace parlevo
