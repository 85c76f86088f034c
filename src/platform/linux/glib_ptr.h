#pragma once

// Owning pointers for GLib objects held in members or handed from one function to
// another; scoped locals use g_autoptr instead.
#include <glib-object.h>

#include <memory>

namespace parlevo {

template <auto Release>
struct GLibRelease {
  template <typename T>
  void operator()(T* pointer) const {
    Release(pointer);
  }
};

// Owns one reference, given back with `Release`.
template <typename T, auto Release>
using GLibPtr = std::unique_ptr<T, GLibRelease<Release>>;

template <typename T>
using GObjectPtr = GLibPtr<T, g_object_unref>;

using MainContextPtr = GLibPtr<GMainContext, g_main_context_unref>;
using GBytesPtr = GLibPtr<GBytes, g_bytes_unref>;

// A source is taken off its context before its reference goes, so it never fires again.
inline void destroySource(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}

// An attached source, destroyed with its owner.
using AttachedSource = GLibPtr<GSource, destroySource>;

}  // namespace parlevo
