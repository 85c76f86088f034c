#pragma once

#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace parlevo::testing {

// A second X client that plays the window manager's part in desktop tests: finds
// top-level windows, reads their hints, and sends the close request.
class X11Client {
 public:
  X11Client();  // the display in $DISPLAY; throws when there is none
  ~X11Client();
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  // Top-level windows, mapped or not, whose _NET_WM_NAME is the title.
  std::vector<unsigned long> windowsTitled(const std::string& title);
  // Whether the atom-list property (such as _NET_WM_STATE) holds the atom.
  bool propertyHolds(unsigned long window, const char* property, const char* atom);
  bool isMapped(unsigned long window);
  // In pixels, the origin at the root window's top-left corner.
  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  Area area(unsigned long window);
  Area screen();
  // WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager sends it for the close button.
  void sendDeleteWindow(unsigned long window);

 private:
  Display* display_;
};

}  // namespace parlevo::testing
