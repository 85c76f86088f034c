/*
 * Looks at the desktop through an X connection of its own, so a test sees windows as another
 * program does and not through the toolkit that made them. A test usually finds window ids by
 * title, then asks for their state or position or sends the close request. Nothing is cached: each
 * question goes to the server, and the answer can be out of date a frame later. Buffers that Xlib
 * hands out are freed where they are read.
 */
#include "x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>

namespace parlevo::testing {

X11Client::X11Client() : display_(XOpenDisplay(nullptr)) {
  // Throwing here means the destructor does not run, so XCloseDisplay never sees a null display.
  if (display_ == nullptr) throw std::runtime_error("no X display");
}

X11Client::~X11Client() {
  XCloseDisplay(display_);
}

std::vector<unsigned long> X11Client::windowsTitled(const std::string& title) {
  std::vector<unsigned long> found;
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  // XQueryTree gives only the root's direct children, which is where top-level windows are as long
  // as no window manager puts them in frames.
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
  Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  for (unsigned int i = 0; i < count; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1024 reads up to 4096 bytes of title. A window without the
    // property leaves data null and is passed over.
    if (XGetWindowProperty(display_, children[i], name, 0, 1024, False, utf8, &type, &format,
                           &items, &left, &data) == Success &&
        data != nullptr) {
      if (std::string(reinterpret_cast<char*>(data), items) == title) found.push_back(children[i]);
      XFree(data);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool X11Client::propertyHolds(unsigned long window, const char* property, const char* atom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  bool holds = false;
  Atom wanted = XInternAtom(display_, atom, False);
  if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False,
                         XA_ATOM, &type, &format, &items, &left, &data) == Success &&
      data != nullptr) {
    // Xlib returns 32-bit property items as an array of longs, even where a long has 64 bits, so
    // they can be read as Atom directly.
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) holds = holds || atoms[i] == wanted;
    XFree(data);
  }
  return holds;
}

bool X11Client::isMapped(unsigned long window) {
  XWindowAttributes attributes{};
  // A mapped window inside an unmapped parent counts as mapped too.
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsUnmapped;
}

X11Client::Area X11Client::area(unsigned long window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, so the window's own corner, 0,0, is
  // translated to root coordinates instead.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

X11Client::Area X11Client::screen() {
  return area(DefaultRootWindow(display_));
}

void X11Client::sendDeleteWindow(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // XSendEvent only queues the request; without the flush it could sit in the buffer until a later
  // call.
  XFlush(display_);
}

}  // namespace parlevo::testing
