#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/linux/glib_ptr.h"

namespace parlevo {

// The extra trust anchors of a PEM file, consulted for a TLS peer whose certificate
// the system's trust refused. Any thread.
class ExtraTrust {
 public:
  // An empty path or a file that cannot be read trusts nothing.
  explicit ExtraTrust(const std::string& caFile);
  ExtraTrust(const ExtraTrust&) = delete;
  ExtraTrust& operator=(const ExtraTrust&) = delete;

  // True when the certificate chains to one of the anchors, is within its validity
  // period and names `host` (a DNS name or an address, without port).
  bool accepts(GTlsCertificate* certificate, const std::string& host) const;

  // The anchors that `accepts` takes as they are for `host`: the self-signed certificate
  // of a local test or development server. Trusting them before a first connection
  // spares it the refusal and the second handshake.
  std::vector<GTlsCertificate*> serverCertificatesFor(const std::string& host) const;

 private:
  GObjectPtr<GTlsDatabase> database_;
  std::vector<GObjectPtr<GTlsCertificate>> anchors_;
};

}  // namespace parlevo
