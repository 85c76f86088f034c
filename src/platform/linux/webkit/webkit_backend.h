/* The boundary between the plug-in and its window module libparlevo-webkit.so, in
 * plain C. The two are built apart: the module where WebKitGTK's development files
 * are, with that system's compiler and C++ runtime; the plug-in in an older root with
 * its own runtime linked in and hidden. So nothing of either C++ runtime crosses: no
 * exception, no allocation that the other side frees, no standard-library object.
 *
 * Strings passed in are NUL-terminated UTF-8, borrowed for the call. A string passed
 * out is the module's own, valid as its function says; the plug-in copies it before
 * it calls the module again. No function lets an exception out on either side, the
 * callbacks below included.
 *
 * Threads: the entry function on any thread; everything else on the thread that
 * iterates GLib's default main context, which the module calls back on. */
#ifndef PARLEVO_WEBKIT_BACKEND_H
#define PARLEVO_WEBKIT_BACKEND_H

#ifdef __cplusplus
extern "C" {
#endif

/* Raised with any change below, so a module and a plug-in of different trees refuse
 * each other. */
#define PARLEVO_WEBKIT_VERSION 2
/* The module's one exported symbol, of type ParlevoWebKitEntry. */
#define PARLEVO_WEBKIT_ENTRY "parlevoWebKitModule"
/* The SQLite cookie file in the data folder. */
#define PARLEVO_WEBKIT_COOKIES_FILE "cookies.sqlite"

/* A window of the module and a cookie deletion under way, opaque to the plug-in. */
typedef struct ParlevoWebKitWindow ParlevoWebKitWindow;
typedef struct ParlevoWebKitCookieCall ParlevoWebKitCookieCall;

/* Read while start() runs; nothing of it is kept but the log function. */
typedef struct ParlevoWebKitHost {
  /* Writes one fixed line to the plug-in's log. */
  void (*log)(const char* line);
  /* Where the web views keep cookies and website data, and their cache: private
   * folders that exist. */
  const char* dataDirectory;
  const char* cacheDirectory;
  /* PEM trust anchors that web views accept besides the system's; "" for none. */
  const char* extraCaFile;
} ParlevoWebKitHost;

/* Which main-frame addresses one kind of page report shows a window at. */
enum {
  PARLEVO_WEBKIT_SHOW_NONE = 0,
  PARLEVO_WEBKIT_SHOW_ALL = 1,
  PARLEVO_WEBKIT_SHOW_AT = 2,     /* addresses that lead to the target page */
  PARLEVO_WEBKIT_SHOW_ALL_BUT = 3 /* every address but those */
};
typedef struct ParlevoWebKitShowAddresses {
  int kind;           /* one of PARLEVO_WEBKIT_SHOW_* */
  const char* target; /* for AT and ALL_BUT; else NULL */
} ParlevoWebKitShowAddresses;
typedef struct ParlevoWebKitShowRule {
  ParlevoWebKitShowAddresses commits;
  ParlevoWebKitShowAddresses finishes;
} ParlevoWebKitShowRule;

/* A window's reports, each with the user data the window was opened with. A report may
 * destroy the window; the module touches it no more after the call. */
typedef struct ParlevoWebKitWindowEvents {
  void (*committed)(void* user);
  void (*finished)(void* user);
  /* A main-frame load failed; no page report follows for it. */
  void (*failed)(void* user, const char* description);
  /* The user closed the window: it is hidden, not destroyed. */
  void (*closed)(void* user);
} ParlevoWebKitWindowEvents;

typedef struct ParlevoWebKitModule {
  /* The module's PARLEVO_WEBKIT_VERSION and sizeof(ParlevoWebKitModule): the plug-in
   * calls nothing below unless both are its own. */
  int version;
  int size;

  /* Starts GTK where the host has not, and the process's one web session. NULL when the
   * module is ready (at once on later calls), else a short fixed reason that lives as
   * long as the process. */
  const char* (*start)(const ParlevoWebKitHost* host);
  /* The functions below only after start() succeeded. */

  /* Starts the web process ahead of the first window. */
  void (*prewarm)(void);
  /* Starts deleting each cookie that would be sent to `url`, or every cookie when it is
   * NULL; done(user) follows once WebKit has answered, unless the call was ended first.
   * The module never runs a main loop itself: the plug-in waits. NULL when it could not
   * start. */
  ParlevoWebKitCookieCall* (*deleteCookies)(const char* url, void (*done)(void* user), void* user);
  /* Cancels what has not answered and lets go of the call; done() is not called after. */
  void (*endCookieCall)(ParlevoWebKitCookieCall* call);

  /* A new hidden window from the named resource that reports through a copy of
   * `events` with `user` until it is destroyed; NULL with *error set to a fixed reason
   * (living as long as the process) when it cannot be made. */
  ParlevoWebKitWindow* (*openWindow)(const char* name, const ParlevoWebKitWindowEvents* events,
                                     void* user, const char** error);
  /* No report follows; allowed inside one of the window's own reports. */
  void (*destroyWindow)(ParlevoWebKitWindow* window);
  void (*setTitle)(ParlevoWebKitWindow* window, const char* title);
  /* Floats above ordinary windows. */
  void (*setFloating)(ParlevoWebKitWindow* window);
  /* In screen points; a window not shown yet shows centred on the screen. */
  void (*setSize)(ParlevoWebKitWindow* window, double width, double height);
  /* To the front with the focus. */
  void (*show)(ParlevoWebKitWindow* window);
  /* Without a close report. */
  void (*hide)(ParlevoWebKitWindow* window);
  int (*isVisible)(ParlevoWebKitWindow* window);
  /* The reports that show the window from now on, each before it is reported. */
  void (*setShowRule)(ParlevoWebKitWindow* window, const ParlevoWebKitShowRule* rule);
  /* The main frame's address, NULL before the first load; valid until the default
   * context runs again or the module is called again. */
  const char* (*url)(ParlevoWebKitWindow* window);
  /* Starts loading the address in the main frame; the reports tell how it went. */
  void (*load)(ParlevoWebKitWindow* window, const char* url);
} ParlevoWebKitModule;

/* The module's static table: the same one on every call. */
typedef const ParlevoWebKitModule* (*ParlevoWebKitEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
