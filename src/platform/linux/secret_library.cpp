/*
 * Opens libsecret at run time and fills a table of typed function pointers, all or nothing: the
 * caller gets every call or null, so it tests the table once and not each pointer.
 */
#include "platform/linux/secret_library.h"

#include <dlfcn.h>

namespace parlevo {

namespace {

// Function is deduced from the table's field, so the cast takes the type libsecret's header
// declares; the name passed must be that same function's.
template <typename Function>
bool resolve(void* library, const char* name, Function*& call) {
  call = reinterpret_cast<Function*>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace

std::unique_ptr<const SecretLibrary> openSecretLibrary(const char* file) {
  // RTLD_NOW makes undefined functions fail here, where null can be returned, and not at a first
  // call later.
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) return nullptr;
  auto calls = std::make_unique<SecretLibrary>();
  SecretLibrary& c = *calls;
  // The chain stops at the first missing symbol; later fields stay null from make_unique, and the
  // partial table is freed on return.
  const bool complete =
      resolve(library, "secret_service_get_type", c.serviceGetType) &&
      resolve(library, "secret_service_open", c.serviceOpen) &&
      resolve(library, "secret_service_open_finish", c.serviceOpenFinish) &&
      resolve(library, "secret_collection_for_alias", c.collectionForAlias) &&
      resolve(library, "secret_collection_for_alias_finish", c.collectionForAliasFinish) &&
      resolve(library, "secret_collection_get_locked", c.collectionGetLocked) &&
      resolve(library, "secret_item_create", c.itemCreate) &&
      resolve(library, "secret_item_create_finish", c.itemCreateFinish) &&
      resolve(library, "secret_service_search_for_dbus_paths", c.serviceSearchForDbusPaths) &&
      resolve(library, "secret_service_search_for_dbus_paths_finish",
              c.serviceSearchForDbusPathsFinish) &&
      resolve(library, "secret_service_get_secret_for_dbus_path", c.serviceGetSecretForDbusPath) &&
      resolve(library, "secret_service_get_secret_for_dbus_path_finish",
              c.serviceGetSecretForDbusPathFinish) &&
      resolve(library, "secret_service_clear", c.serviceClear) &&
      resolve(library, "secret_service_clear_finish", c.serviceClearFinish) &&
      resolve(library, "secret_value_new", c.valueNew) &&
      resolve(library, "secret_value_get", c.valueGet) &&
      resolve(library, "secret_value_unref", c.valueUnref);
  if (!complete) return nullptr;
  return calls;
}

}  // namespace parlevo
