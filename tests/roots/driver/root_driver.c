/* Loads the shipped natives as a game does (the bridge, then the plug-in, each with
 * RTLD_NOW), logs in to Facebook with the login agent left automatic, reads the token
 * back, posts an image, then logs in again with a client token set from code (the device
 * login), taking each outcome from the bridge's queue while it pumps like a frame loop.
 * Prints one line per outcome, never a token.
 * Usage: parlevo_root_driver PLUGIN_DIR EXPECTED_TOKEN IMAGE_FILE
 * Exit status: 0 when every outcome was the expected one, 1 otherwise. */

/* nanosleep and dlopen, whatever C dialect the compiler defaults to. */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "parlevo_bridge.h"

enum { kFrameMilliseconds = 16, kOutcomeSeconds = 60 };

typedef struct Natives {
  void (*pump)(void);
  void (*facebookInit)(const char*);
  void (*facebookLogin)(const char*, int32_t);
  char* (*facebookGetAccessToken)(void);
  void (*twitterPostImage)(const char*, const char*, const char*);
  void (*setSetting)(const char*, const char*);
  int32_t (*take)(ParlevoBridgeMessage*);
  void (*release)(ParlevoBridgeMessage*);
} Natives;

static void* open_native(const char* folder, const char* name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) fprintf(stderr, "driver: dlopen %s: %s\n", name, dlerror());
  return library;
}

/* A function pointer from dlsym without the object-to-function cast ISO C leaves open. */
static int find(void* library, const char* name, void* function, size_t size) {
  void* address = dlsym(library, name);
  if (address == NULL) {
    fprintf(stderr, "driver: %s is missing\n", name);
    return 0;
  }
  memcpy(function, &address, size);
  return 1;
}

#define FIND(library, name, slot) find(library, name, &(slot), sizeof(slot))

static int load(const char* folder, Natives* natives) {
  void* bridge = open_native(folder, "libparlevo_bridge.so");
  void* plugin = bridge == NULL ? NULL : open_native(folder, "libparlevo.so");
  if (plugin == NULL) return 0;
  return FIND(plugin, "_parlevoPump", natives->pump) &
         FIND(plugin, "_facebookInit", natives->facebookInit) &
         FIND(plugin, "_facebookLogin", natives->facebookLogin) &
         FIND(plugin, "_facebookGetAccessToken", natives->facebookGetAccessToken) &
         FIND(plugin, "_twitterPostImage", natives->twitterPostImage) &
         FIND(plugin, "_parlevoSetSetting", natives->setSetting) &
         FIND(bridge, "parlevoBridgeTake", natives->take) &
         FIND(bridge, "parlevoBridgeRelease", natives->release);
}

/* Pumps until a message for the receiver arrives; 1 when its method is the expected
 * one and, where a parameter is expected, the parameter is that text. */
static int await_outcome(const Natives* natives, const char* receiver, const char* method,
                         const char* param) {
  const struct timespec frame = {0, kFrameMilliseconds * 1000000L};
  for (long frames = 0; frames < kOutcomeSeconds * 1000L / kFrameMilliseconds; ++frames) {
    natives->pump();
    ParlevoBridgeMessage message = {NULL, NULL, NULL};
    while (natives->take(&message)) {
      int ours = strcmp(message.receiver, receiver) == 0;
      int same_method = ours && strcmp(message.method, method) == 0;
      int matched = same_method &&
                    (param == NULL || (message.param != NULL && strcmp(message.param, param) == 0));
      /* Another outcome's text says what went wrong; a token is never printed. */
      if (matched) {
        printf("message %s %s\n", message.receiver, message.method);
      } else if (ours) {
        printf("message %s %s %s, not the expected outcome\n", message.receiver, message.method,
               same_method || message.param == NULL ? "(parameter left out)" : message.param);
      }
      natives->release(&message);
      if (ours) return matched;
    }
    nanosleep(&frame, NULL);
  }
  printf("no %s message within %d s\n", receiver, kOutcomeSeconds);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s PLUGIN_DIR EXPECTED_TOKEN IMAGE_FILE\n", argv[0]);
    return 1;
  }
  /* In order with the plug-in's log lines on standard error. */
  setvbuf(stdout, NULL, _IOLBF, 0);
  const char* token = argv[2];
  Natives natives;
  if (!load(argv[1], &natives)) return 1;
  printf("loaded libparlevo_bridge.so and libparlevo.so\n");

  natives.facebookInit("123");
  natives.facebookLogin("email,public_profile", 0);
  int ok = await_outcome(&natives, "FacebookMac", "didReceiveAccessToken", token);
  char* held = natives.facebookGetAccessToken();
  int held_ok = held != NULL && strcmp(held, token) == 0;
  printf("_facebookGetAccessToken %s\n",
         held_ok ? "returns the token" : "does not return the token");
  free(held);

  natives.twitterPostImage("From the runtime root", argv[3], "OAuth oauth_consumer_key=\"root\"");
  int posted = await_outcome(&natives, "TwitterMac", "postImageSucceeded", NULL);

  /* No window here, and now a client token: the automatic agent takes the device login. */
  natives.setSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", "CLIENTTOKEN0");
  natives.facebookInit("456");
  natives.facebookLogin("email,user_friends", 1);
  int coded = await_outcome(&natives, "FacebookMac", "didReceiveDeviceCode", NULL);
  int device = coded && await_outcome(&natives, "FacebookMac", "didReceiveAccessToken", token);
  return ok && held_ok && posted && device ? 0 : 1;
}
