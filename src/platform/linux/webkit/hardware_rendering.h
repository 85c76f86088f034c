#pragma once

#include <string>

namespace parlevo {

// Whether the web views can paint on a GPU. Without one, Mesa's software rasterizer
// stands in, and compiling its shaders for a view's first frame holds the web process's
// main thread for seconds (on every run with a cold shader cache): loads commit late and
// page scripts stall. Views then paint on the CPU instead, which costs nothing noticeable
// for the plug-in's pages. Any thread; reads only what it is given.
//
// `renderNodes` is the folder of DRM render nodes ("/dev/dri"); `forceSoftware` is the
// value of LIBGL_ALWAYS_SOFTWARE, or null when it is unset.
bool hasHardwareRendering(const std::string& renderNodes, const char* forceSoftware);

}  // namespace parlevo
