/* The plug-in's C interface, as a game host binds it. Strings are NUL-terminated
 * UTF-8; every function is called on the host's main thread, except
 * UnitySendMessage, which any thread may call. Outcomes arrive as host messages
 * through the bridge module during _parlevoPump. */
#ifndef PARLEVO_PARLEVO_H
#define PARLEVO_PARLEVO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PARLEVO_EXPORT __attribute__((visibility("default")))

/* Hands a host message to the bridge module. */
PARLEVO_EXPORT void UnitySendMessage(const char* receiver, const char* method, const char* param);

/* Call once per frame on the main thread: runs window, network and timer callbacks
 * and delivers queued host messages. Never blocks. */
PARLEVO_EXPORT void _parlevoPump(void);

/* Initialises Facebook with the application id (null counts as empty); the persisted
 * token comes back at once. */
PARLEVO_EXPORT void _facebookInit(const char* appId);

/* Logs in for the comma-separated permissions, reusing a fresh token unless forced
 * (only the lowest byte of forceRelogin counts). The outcome arrives as
 * didReceiveAccessToken (the token) or didFailWithError (the error text). */
PARLEVO_EXPORT void _facebookLogin(const char* permissions, int32_t forceRelogin);

/* The token in hand as a new string the caller frees with free(), or null. */
PARLEVO_EXPORT char* _facebookGetAccessToken(void);

/* Opens the named Facebook dialog with the parameters (a JSON object that must hold
 * "access_token") until a page begins with the redirect address. The outcome arrives
 * as dialogFinishedWithUrl (that page's address) or dialogFailed. */
PARLEVO_EXPORT void _facebookShowDialog(const char* dialog, const char* redirectUrl,
                                        const char* params);

/* System accounts. The type is the account store's own identifier (on Linux the
 * online-accounts provider type, such as "google"); options are JSON or null. The
 * outcome arrives as accessGrantedForAccountsWithUsernames or accessDeniedToAccounts. */
PARLEVO_EXPORT void _sharingFetchAccountsWithAccountType(const char* accountType,
                                                         const char* options);

/* A request signed by a granted account; method 0 GET, 1 POST, 2 DELETE; parameters
 * are a JSON object or null. The outcome arrives as requestSucceeded or
 * requestFailedWithError. */
PARLEVO_EXPORT void _sharingPerformRequestWithAccount(const char* accountType, const char* username,
                                                      const char* url, int32_t requestMethod,
                                                      const char* parameters);

/* List objects for in-process C++ callers, never C data: a ParlevoItemList is a
 * nlohmann::json list of texts, a ParlevoShareItemList a
 * std::vector<parlevo::ShareItem> (src/platform/share_services.h). */
typedef struct ParlevoItemList ParlevoItemList;
typedef struct ParlevoShareItemList ParlevoShareItemList;

/* One share item per element, in order. The argument is borrowed; null counts as no
 * list and gives an empty one. The answer is a new list made with C++ new: the caller
 * owns it and frees it with delete as a std::vector<parlevo::ShareItem>. Null only
 * after an internal error. */
PARLEVO_EXPORT ParlevoShareItemList* _sharingSharingArrayFromItems(const ParlevoItemList* items);

/* Items are a JSON list of texts. 1 when the named share service can take them. */
PARLEVO_EXPORT int32_t _sharingCanShareItems(const char* items, const char* serviceName);

/* The outcome arrives as didShareItems or didFailToShareItems. */
PARLEVO_EXPORT void _sharingShareItems(const char* items, const char* serviceName);

/* Opens the Twitter authorize page for the game's request token. The outcome arrives
 * as loginFinished (with the callback address), loginFailed or loginCanceled. */
PARLEVO_EXPORT void _twitterLogin(const char* requestToken);

/* Opens the tweet intent page with the text and the link; null or empty leaves either
 * out. The outcome arrives as webIntentFinished or webIntentCanceled. */
PARLEVO_EXPORT void _twitterShowWebIntent(const char* text, const char* url);

/* Posts the status with the image file, signed by the game's own Authorization value.
 * The outcome arrives as postImageSucceeded (the response body, whatever the HTTP
 * status) or postImageFailed. */
PARLEVO_EXPORT void _twitterPostImage(const char* status, const char* pathToImage,
                                      const char* authHeader);

#ifdef __cplusplus
}
#endif

#endif
