// The libsecret calls the credential store makes, taken from the library opened at run
// time: the plug-in then loads where libsecret is absent. Its headers give the types only.
#pragma once

#include <libsecret/secret.h>

#include <memory>

namespace parlevo {

struct SecretLibrary {
  decltype(&secret_service_get_type) serviceGetType;
  decltype(&secret_service_open) serviceOpen;
  decltype(&secret_service_open_finish) serviceOpenFinish;
  decltype(&secret_collection_for_alias) collectionForAlias;
  decltype(&secret_collection_for_alias_finish) collectionForAliasFinish;
  decltype(&secret_collection_get_locked) collectionGetLocked;
  decltype(&secret_item_create) itemCreate;
  decltype(&secret_item_create_finish) itemCreateFinish;
  decltype(&secret_service_search_for_dbus_paths) serviceSearchForDbusPaths;
  decltype(&secret_service_search_for_dbus_paths_finish) serviceSearchForDbusPathsFinish;
  decltype(&secret_service_get_secret_for_dbus_path) serviceGetSecretForDbusPath;
  decltype(&secret_service_get_secret_for_dbus_path_finish) serviceGetSecretForDbusPathFinish;
  decltype(&secret_service_clear) serviceClear;
  decltype(&secret_service_clear_finish) serviceClearFinish;
  decltype(&secret_value_new) valueNew;
  decltype(&secret_value_get) valueGet;
  decltype(&secret_value_unref) valueUnref;
};

// The calls of the library file `file` (a name the dynamic loader searches for, or a
// path); null when it cannot be loaded or lacks one of them. Any thread. The library
// stays loaded for the rest of the process: GObject keeps the types it registers.
std::unique_ptr<const SecretLibrary> openSecretLibrary(const char* file);

}  // namespace parlevo
