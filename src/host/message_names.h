#pragma once

// Every receiver and method name the game hears: the game's scripts are written against
// these texts, so they are spelled here once.
namespace parlevo::messages {

namespace facebook {
inline constexpr char kReceiver[] = "FacebookMac";
inline constexpr char kDidReceiveAccessToken[] = "didReceiveAccessToken";
inline constexpr char kDidFailWithError[] = "didFailWithError";
inline constexpr char kDidReceiveDeviceCode[] = "didReceiveDeviceCode";
inline constexpr char kDialogFinishedWithUrl[] = "dialogFinishedWithUrl";
inline constexpr char kDialogFailed[] = "dialogFailed";
}  // namespace facebook

namespace twitter {
inline constexpr char kReceiver[] = "TwitterMac";
inline constexpr char kLoginFinished[] = "loginFinished";
inline constexpr char kLoginFailed[] = "loginFailed";
inline constexpr char kLoginCanceled[] = "loginCanceled";
inline constexpr char kWebIntentFinished[] = "webIntentFinished";
inline constexpr char kWebIntentCanceled[] = "webIntentCanceled";
inline constexpr char kPostImageSucceeded[] = "postImageSucceeded";
inline constexpr char kPostImageFailed[] = "postImageFailed";
}  // namespace twitter

namespace sharing {
inline constexpr char kReceiver[] = "SharingMac";
inline constexpr char kAccessGranted[] = "accessGrantedForAccountsWithUsernames";
inline constexpr char kAccessDenied[] = "accessDeniedToAccounts";
inline constexpr char kRequestSucceeded[] = "requestSucceeded";
inline constexpr char kRequestFailed[] = "requestFailedWithError";
inline constexpr char kDidShareItems[] = "didShareItems";
inline constexpr char kDidFailToShareItems[] = "didFailToShareItems";
}  // namespace sharing

}  // namespace parlevo::messages
