#pragma once

namespace parlevo::persisted_token_keys {

// Where the persisted token lives: the token text in the credential store, the rest in
// the defaults store. Earlier versions wrote these names, so they never change.
inline constexpr char kToken[] = "FBAStoreccessToken";
inline constexpr char kExpiry[] = "FBStoreTokenExpiry";
inline constexpr char kPermissions[] = "FBStoreAccessPermissions";
// Added later: entries without it were written for whatever application ran then.
inline constexpr char kApplicationId[] = "FBStoreApplicationID";

}  // namespace parlevo::persisted_token_keys
