// Implements loading a window resource with GtkBuilder. The resource names its web
// view's constructor "web_view_factory", a small buildable object exposed to the
// builder that asks the session for the view: construct-only properties such as the
// related view cannot be written in the resource itself.
#include "platform/linux/webkit/browser_resource.h"

#include <algorithm>

#include "platform/linux/glib_ptr.h"
#include "platform/linux/webkit/web_session.h"

namespace parlevo {

namespace {

struct ViewFactory {
  GObject parent;
  WebSession* session;
};
struct ViewFactoryClass {
  GObjectClass parent;
};

// The builder takes over a full reference, as with the objects it makes itself.
GObject* constructView(GtkBuildable* buildable, GtkBuilder*, const gchar*) noexcept {
  return G_OBJECT(
      g_object_ref_sink(reinterpret_cast<ViewFactory*>(buildable)->session->newWebView()));
}

void initBuildable(gpointer iface, gpointer) noexcept {
  static_cast<GtkBuildableIface*>(iface)->construct_child = constructView;
}

GType viewFactoryType() {
  static GType type = [] {
    GType t = g_type_register_static_simple(G_TYPE_OBJECT, "ParlevoWebViewFactory",
                                            sizeof(ViewFactoryClass), nullptr, sizeof(ViewFactory),
                                            nullptr, GTypeFlags(0));
    const GInterfaceInfo buildable = {initBuildable, nullptr, nullptr};
    g_type_add_interface_static(t, GTK_TYPE_BUILDABLE, &buildable);
    return t;
  }();
  return type;
}

bool isResourceName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '_' || c == '-';
  });
}

}  // namespace

LoadedResource loadBrowserResource(const std::string& name, WebSession& session) {
  if (!isResourceName(name)) return {};
  // GtkBuilder finds classes by name only once they are registered.
  g_type_ensure(WEBKIT_TYPE_WEB_VIEW);
  GObjectPtr<ViewFactory> factory(
      reinterpret_cast<ViewFactory*>(g_object_new(viewFactoryType(), nullptr)));
  factory->session = &session;

  g_autoptr(GtkBuilder) builder = gtk_builder_new();
  gtk_builder_expose_object(builder, "web_view_factory", G_OBJECT(factory.get()));
  std::string path = "/org/parlevo/webkit/" + name + ".ui";
  g_autoptr(GError) error = nullptr;
  LoadedResource loaded;
  if (gtk_builder_add_from_resource(builder, path.c_str(), &error)) {
    GObject* window = gtk_builder_get_object(builder, "window");
    GObject* view = gtk_builder_get_object(builder, "web_view");
    if (GTK_IS_WINDOW(window) && WEBKIT_IS_WEB_VIEW(view)) {
      loaded = {GTK_WINDOW(window), WEBKIT_WEB_VIEW(view)};
    } else if (GTK_IS_WIDGET(window)) {
      gtk_widget_destroy(GTK_WIDGET(window));
    }
  }
  return loaded;
}

}  // namespace parlevo
