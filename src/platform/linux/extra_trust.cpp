// Implements the extra trust anchors on a GTlsFileDatabase. The verification is the
// full one, identity included; it only adds anchors, never relaxes a check.
#include "platform/linux/extra_trust.h"

namespace parlevo {

ExtraTrust::ExtraTrust(const std::string& caFile) {
  if (caFile.empty()) return;
  g_autoptr(GError) error = nullptr;
  database_.reset(g_tls_file_database_new(caFile.c_str(), &error));
  if (database_ == nullptr) return;
  GList* anchors = g_tls_certificate_list_new_from_file(caFile.c_str(), nullptr);
  for (GList* item = anchors; item != nullptr; item = item->next) {
    anchors_.emplace_back(G_TLS_CERTIFICATE(item->data));
  }
  g_list_free(anchors);
}

bool ExtraTrust::accepts(GTlsCertificate* certificate, const std::string& host) const {
  if (database_ == nullptr || certificate == nullptr || host.empty()) return false;
  // The port plays no part in the identity check.
  g_autoptr(GSocketConnectable) identity = g_network_address_new(host.c_str(), 443);
  g_autoptr(GError) error = nullptr;
  GTlsCertificateFlags flags = g_tls_database_verify_chain(
      database_.get(), certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
      G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  if (error != nullptr) return false;
  return flags == 0;
}

std::vector<GTlsCertificate*> ExtraTrust::serverCertificatesFor(const std::string& host) const {
  std::vector<GTlsCertificate*> certificates;
  for (const auto& anchor : anchors_) {
    if (accepts(anchor.get(), host)) certificates.push_back(anchor.get());
  }
  return certificates;
}

}  // namespace parlevo
