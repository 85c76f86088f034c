// Implements BrowserWindow over the window module's C table: texts go in borrowed for
// the call, the address comes back as the module's own text and is copied at once.
#include "platform/linux/webkit_module_window.h"

#include "support/log_line.h"

namespace parlevo {

namespace {

// The result borrows the characters of `addresses.target`, so it must not outlive `addresses`.
// Kinds `none` and `all` carry a null target: only `at` and `allBut` name an address.
ParlevoWebKitShowAddresses showAddresses(const ShowAddresses& addresses) {
  switch (addresses.kind) {
    case ShowAddresses::Kind::none:
      return {PARLEVO_WEBKIT_SHOW_NONE, nullptr};
    case ShowAddresses::Kind::all:
      return {PARLEVO_WEBKIT_SHOW_ALL, nullptr};
    case ShowAddresses::Kind::at:
      return {PARLEVO_WEBKIT_SHOW_AT, addresses.target.c_str()};
    case ShowAddresses::Kind::allBut:
      return {PARLEVO_WEBKIT_SHOW_ALL_BUT, addresses.target.c_str()};
  }
  // Reached only when `kind` holds a value outside the enumerators; such a rule then shows
  // nothing.
  return {PARLEVO_WEBKIT_SHOW_NONE, nullptr};
}

// A report is the module's call: whatever the owner throws stops here. It calls last,
// as the owner may let go of the window.
template <typename Call>
void report(void* self, Call call) noexcept {
  try {
    // `self` is the pointer `open` handed to `openWindow`, a `ModuleWindow*` turned into `void*`,
    // so the cast back must name exactly that type.
    call(*static_cast<ModuleWindow*>(self));
  } catch (...) {
    writeModuleLine("web window report failed");
  }
}

}  // namespace

// Also runs inside the catch block of `report`, where a second exception would end the process.
void writeModuleLine(const char* line) noexcept {
  try {
    logLine(line);
  } catch (...) {
    // Nothing is left to tell.
  }
}

BrowserWindowLoad ModuleWindow::open(const ParlevoWebKitModule& module, const std::string& name,
                                     std::weak_ptr<BrowserWindowOwner> owner) {
  // The object exists before the module's window because its address goes along as `self` of the
  // reports. `owner` is copied, not moved, as it is locked again below.
  auto window = std::make_shared<ModuleWindow>(module, owner);
  const char* error = nullptr;
  window->window_ = module.openWindow(name.c_str(), &kEvents, window.get(), &error);
  // With `window_` still null the destructor skips `destroyWindow`. A missing error text becomes
  // an empty one.
  if (window->window_ == nullptr) return {nullptr, error != nullptr ? error : ""};
  // Comes after `window_` is set, so the owner can already call the window from `onLoaded`.
  if (auto o = owner.lock()) o->onLoaded(window);
  return {window, {}};
}

// Keeps a reference to the table, not a copy: the table must outlive the window.
ModuleWindow::ModuleWindow(const ParlevoWebKitModule& module,
                           std::weak_ptr<BrowserWindowOwner> owner)
    : module_(module), owner_(std::move(owner)) {}

ModuleWindow::~ModuleWindow() {
  if (window_ != nullptr) module_.destroyWindow(window_);
}

void ModuleWindow::setTitle(const std::string& title) {
  module_.setTitle(window_, title.c_str());
}

void ModuleWindow::setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void ModuleWindow::setFloating() {
  module_.setFloating(window_);
}

void ModuleWindow::setSize(double width, double height) {
  module_.setSize(window_, width, height);
}

void ModuleWindow::show() {
  module_.show(window_);
}

void ModuleWindow::setShowRule(const ShowRule& rule) {
  // Lives on the stack and points into `rule`, so both are valid for this call only.
  const ParlevoWebKitShowRule plain = {showAddresses(rule.commits), showAddresses(rule.finishes)};
  module_.setShowRule(window_, &plain);
}

void ModuleWindow::hide() {
  module_.hide(window_);
}

bool ModuleWindow::isVisible() const {
  return module_.isVisible(window_) != 0;
}

// Null means no address; an empty text stays an empty string.
std::optional<std::string> ModuleWindow::url() const {
  const char* url = module_.url(window_);
  if (url == nullptr) return std::nullopt;
  return std::string(url);
}

void ModuleWindow::load(const std::string& url) {
  module_.load(window_, url.c_str());
}

// The lock keeps the owner alive during the call, and an owner already gone drops the report.
void ModuleWindow::committed(void* self) noexcept {
  report(self, [](ModuleWindow& window) {
    if (auto owner = window.owner_.lock()) owner->onPageCommitted(window);
  });
}

void ModuleWindow::finished(void* self) noexcept {
  report(self, [](ModuleWindow& window) {
    if (auto owner = window.owner_.lock()) owner->onPageFinished(window);
  });
}

void ModuleWindow::failed(void* self, const char* description) noexcept {
  report(self, [description](ModuleWindow& window) {
    if (auto owner = window.owner_.lock()) owner->onPageFailed(window, description);
  });
}

// Goes to the delegate, unlike the page reports; without one set, the close is dropped.
void ModuleWindow::closed(void* self) noexcept {
  report(self, [](ModuleWindow& window) {
    if (auto delegate = window.delegate_.lock()) delegate->onClose(window);
  });
}

}  // namespace parlevo
