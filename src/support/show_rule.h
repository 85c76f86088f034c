#pragma once

#include <string_view>

#include "platform/browser_window.h"

namespace parlevo {

// Whether a page report at `address` shows a window whose rule names `addresses` for
// that kind of report. Any thread.
bool showsAt(const ShowAddresses& addresses, std::string_view address);

}  // namespace parlevo
