// The Secret Service schema of the plug-in's credential items: "org.parlevo.Credential"
// with the attributes "application" (the host application's name) and "name". One
// definition for the store and for whatever seeds or reads its items.
#pragma once

#include <libsecret/secret.h>

namespace parlevo {

inline const SecretSchema* credentialSchema() {
  static const SecretSchema schema = {"org.parlevo.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

}  // namespace parlevo
