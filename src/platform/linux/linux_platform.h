#pragma once

#include "platform/linux/curl_http_client.h"
#include "platform/linux/default_context.h"
#include "platform/linux/desktop_browser.h"
#include "platform/linux/dl_module_loader.h"
#include "platform/linux/file_defaults_store.h"
#include "platform/linux/glib_loopback_listener.h"
#include "platform/linux/glib_main_queue.h"
#include "platform/linux/goa_account_store.h"
#include "platform/linux/portal_share_services.h"
#include "platform/linux/posix_files.h"
#include "platform/linux/process_environment.h"
#include "platform/linux/secret_credential_store.h"
#include "platform/linux/stderr_log.h"
#include "platform/linux/system_clock.h"
#include "platform/linux/webkit_windows.h"
#include "platform/linux/worker_background_queue.h"
#include "platform/platform.h"

namespace parlevo {

// The Linux desktop back end: every service's state in one place, installed when the
// plug-in is loaded and kept until the process ends.
struct LinuxPlatform {
  LinuxPlatform();

  GlibMainQueue mainQueue{DefaultContext::process()};
  WorkerBackgroundQueue backgroundQueue{WorkerBackgroundQueue::Priority::low};
  // Apart from the usage report, whose request may take its whole time-out.
  WorkerBackgroundQueue storeQueue{WorkerBackgroundQueue::Priority::normal};
  StderrLog log;
  DlModuleLoader modules;
  ProcessEnvironment environment;
  SystemClock clock;
  PosixFiles files;
  FileDefaultsStore defaults;
  SecretCredentialStore credentials;
  CurlHttpClient http;
  WebKitWindows windows{DefaultContext::process()};
  CookieStore& cookies = windows;  // the web views' own
  GoaAccountStore accounts{DefaultContext::process()};
  PortalShareServices shares{DefaultContext::process()};
  GlibLoopbackListener loopback;
  DesktopBrowser browser;
  Platform platform = platformOf(*this);
};

LinuxPlatform& linuxPlatform();

}  // namespace parlevo
