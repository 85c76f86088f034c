#pragma once

namespace parlevo::persisted_token_keys {

// Where the persisted token lives: the token text in the credential store, the rest in
// the defaults store. Earlier versions wrote these names, so they never change.
inline constexpr char kToken[] = "FBAStoreccessToken";
inline constexpr char kExpiry[] = "FBStoreTokenExpiry";
inline constexpr char kPermissions[] = "FBStoreAccessPermissions";

}  // namespace parlevo::persisted_token_keys
