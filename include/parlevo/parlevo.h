/* The plug-in's C interface, as a game host binds it. Strings are NUL-terminated
 * UTF-8; every function is called on the host's main thread, except
 * UnitySendMessage, which any thread may call. Called from another thread, any other
 * function does nothing: it logs "<name> called off the main thread" (once per
 * function) and gives its empty result (null or 0). Outcomes arrive as host messages
 * (receiver, method, one text) through the bridge module during _parlevoPump, never
 * inside the call that started them. Each function below says which messages it can
 * end with; "Ends with no message" lists the cases in which none ever comes (each
 * such case writes one line to the log instead). */
#ifndef PARLEVO_PARLEVO_H
#define PARLEVO_PARLEVO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PARLEVO_EXPORT __attribute__((visibility("default")))

/* Hands a host message to the bridge module: at once on the main thread, at the next
 * _parlevoPump from any other thread. While no bridge module is found the message is
 * dropped with one masked log line. */
PARLEVO_EXPORT void UnitySendMessage(const char* receiver, const char* method, const char* param);

/* Call once per frame on the main thread: runs window, network and timer callbacks
 * and delivers queued host messages. Never blocks. */
PARLEVO_EXPORT void _parlevoPump(void);

/* Makes one of the plug-in's settings from code (docs/login-agents.md): name is a
 * setting's environment name (PARLEVO_LOGIN_AGENT, PARLEVO_LOOPBACK_PORT,
 * PARLEVO_BROWSER_TIMEOUT, PARLEVO_FACEBOOK_CLIENT_TOKEN, PARLEVO_GRAPH_HOST,
 * PARLEVO_FACEBOOK_WEB_HOST, PARLEVO_FACEBOOK_COOKIE_DOMAIN, PARLEVO_TWITTER_API_HOST,
 * PARLEVO_TWITTER_WEB_HOST); a null or empty value removes the setting made in code. It
 * applies from the next flow that reads it; the environment variable of the same name,
 * where set and not empty, still wins. A null or non-UTF-8 name, an unknown name or a
 * value the setting does not allow changes nothing and logs one line, which never holds
 * the value. Sends no message. */
PARLEVO_EXPORT void _parlevoSetSetting(const char* name, const char* value);

/* Initialises Facebook with the application id (null counts as empty); the persisted
 * token comes back at once. Ends with no message: it sends none. */
PARLEVO_EXPORT void _facebookInit(const char* appId);

/* Logs in for the comma-separated permissions, reusing a fresh token unless forced
 * (only the lowest byte of forceRelogin counts). Ends with FacebookMac
 * didReceiveAccessToken (the token) or FacebookMac didFailWithError (the error text;
 * "cancelled" when the user closed the login window, or when a newer login replaced one
 * waiting in the desktop's browser). Ends with no message before _facebookInit. Where
 * the login runs in the desktop's browser (docs/login-agents.md), no answer within the
 * time limit ends it as didFailWithError with a text that says so. Where it runs as a
 * device login, FacebookMac didReceiveDeviceCode comes first with the JSON object
 * {"user_code":..., "verification_uri":..., "expires_in":seconds} for the game to show;
 * an expired or refused code ends it as didFailWithError with a text that says why. A
 * newer login or _facebookInit ends a pending device login without a message. */
PARLEVO_EXPORT void _facebookLogin(const char* permissions, int32_t forceRelogin);

/* The token in hand as a new string the caller frees with free(), or null. Sends no
 * message. */
PARLEVO_EXPORT char* _facebookGetAccessToken(void);

/* Opens the named Facebook dialog with the parameters (a JSON object that must hold
 * "access_token") until a page begins with the redirect address. Ends with FacebookMac
 * dialogFinishedWithUrl (that page's address) or FacebookMac dialogFailed ("canceled"
 * when the user closed the window or, in the desktop's browser, when no answer came in
 * time or a newer dialog replaced it; else the error text). Ends with no message when the
 * parameters hold no "access_token" or before _facebookInit. */
PARLEVO_EXPORT void _facebookShowDialog(const char* dialog, const char* redirectUrl,
                                        const char* params);

/* System accounts. The type is the account store's own identifier (on Linux the
 * online-accounts provider type, such as "google"); options are JSON or null. Ends with
 * SharingMac accessGrantedForAccountsWithUsernames (a JSON list of user names) or
 * SharingMac accessDeniedToAccounts (the error text). Ends with no message where the
 * system has no account store. */
PARLEVO_EXPORT void _sharingFetchAccountsWithAccountType(const char* accountType,
                                                         const char* options);

/* A request signed by a granted account; method 0 GET, 1 POST, 2 DELETE; parameters
 * are a JSON object or null. Ends with SharingMac requestSucceeded (the response body)
 * or SharingMac requestFailedWithError (the error text). Ends with no message where
 * the system has no account store. */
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

/* Items are a JSON list of texts. 1 when the named share service can take them. Sends
 * no message. */
PARLEVO_EXPORT int32_t _sharingCanShareItems(const char* items, const char* serviceName);

/* Ends with SharingMac didShareItems or SharingMac didFailToShareItems (the error
 * text). Ends with no message where the system has no share services or without a
 * service name. */
PARLEVO_EXPORT void _sharingShareItems(const char* items, const char* serviceName);

/* Opens the Twitter authorize page for the game's request token. Ends with TwitterMac
 * loginFinished (the callback address), TwitterMac loginFailed (empty when the user
 * refused, else the error text) or TwitterMac loginCanceled (the window closed or, in
 * the desktop's browser, no answer in time or a newer login). */
PARLEVO_EXPORT void _twitterLogin(const char* requestToken);

/* Opens the tweet intent page with the text and the link; null or empty leaves either
 * out. Ends with TwitterMac webIntentFinished or TwitterMac webIntentCanceled (empty
 * when the user closed the window, else the error text). In the desktop's browser,
 * whose end of the intent cannot be seen, webIntentFinished comes once the browser has
 * the page. */
PARLEVO_EXPORT void _twitterShowWebIntent(const char* text, const char* url);

/* Posts the status with the image file, signed by the game's own Authorization value.
 * Ends with TwitterMac postImageSucceeded (the response body, whatever the HTTP status)
 * or TwitterMac postImageFailed (the error text; also when the path names something
 * other than a readable regular file, or the upload cannot start). Returns at once:
 * the image is read off the calling thread. Ends with no message when the image path
 * is null, empty or names nothing. */
PARLEVO_EXPORT void _twitterPostImage(const char* status, const char* pathToImage,
                                      const char* authHeader);

#ifdef __cplusplus
}
#endif

#endif
