#pragma once

namespace parlevo {

// Which thread runs GTK, WebKit and everything else that GLib's default main context
// dispatches.
enum class ThreadMode {
  // The host's main thread: the host runs GTK or the default context itself (Unity's
  // editor), and _parlevoPump iterates the context there.
  mainThread,
  // The plug-in's own UI thread owns the default context and iterates it all the time;
  // _parlevoPump only runs the main queue.
  uiThread,
};

// What the process shows about its host when the plug-in first needs to know.
struct ThreadModeFacts {
  bool hostStartedGtk = false;  // a default GDK display is open
  bool contextOwnedByCaller = false;
  bool contextOwnedByAnotherThread = false;
};

ThreadMode chooseThreadMode(const ThreadModeFacts& facts);

// Main thread. Looks without starting anything: the plug-in links no GTK, so a GDK that
// is not in the process yet has no display open.
ThreadModeFacts observeThreadModeFacts();

}  // namespace parlevo
