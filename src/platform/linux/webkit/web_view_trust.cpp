// Implements the web views' extra trust anchors: a certificate that WebKit refused
// is verified again, host name included, against the extra file only. Does not
// relax any check: what the system and this file both refuse stays refused.
#include "platform/linux/webkit/web_view_trust.h"

namespace parlevo {

WebViewTrust::WebViewTrust(const std::string& caFile) {
  if (caFile.empty()) return;
  GError* error = nullptr;
  database_ = g_tls_file_database_new(caFile.c_str(), &error);
  if (error != nullptr) g_error_free(error);
}

WebViewTrust::~WebViewTrust() {
  if (database_ != nullptr) g_object_unref(database_);
}

bool WebViewTrust::accepts(GTlsCertificate* certificate, const std::string& address) const {
  if (database_ == nullptr || certificate == nullptr) return false;
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  bool accepted = false;
  const char* host = g_uri_get_host(uri);
  if (host != nullptr && g_strcmp0(g_uri_get_scheme(uri), "https") == 0) {
    int port = g_uri_get_port(uri);
    GSocketConnectable* identity =
        g_network_address_new(host, static_cast<guint16>(port > 0 ? port : 443));
    GTlsCertificateFlags flags = g_tls_database_verify_chain(
        database_, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
        G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
    accepted = flags == 0;
    g_object_unref(identity);
  }
  g_uri_unref(uri);
  return accepted;
}

}  // namespace parlevo
