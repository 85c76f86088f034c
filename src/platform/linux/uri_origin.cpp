#include "platform/linux/uri_origin.h"

namespace parlevo {

std::string originOf(GUri* uri) {
  g_autofree char* scheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  const char* host = g_uri_get_host(uri);
  g_autofree char* lowerHost = g_ascii_strdown(host != nullptr ? host : "", -1);
  int port = g_uri_get_port(uri);
  if (port == -1) port = g_strcmp0(scheme, "https") == 0 ? 443 : 80;
  return std::string(scheme) + "://" + lowerHost + ":" + std::to_string(port);
}

}  // namespace parlevo
