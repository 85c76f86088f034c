#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/browser_window.h"
#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

// A window of libparlevo-webkit.so, as BrowserWindow, over the module's C table. On
// the thread that iterates the default context, as the module is. The module's reports
// reach the owner and the delegate through weak references; none follows once this
// object is gone, which may happen inside one of them. No exception leaves a report.
class ModuleWindow final : public BrowserWindow {
 public:
  // Calls the owner's onLoaded before it returns, when the module made the window.
  static BrowserWindowLoad open(const ParlevoWebKitModule& module, const std::string& name,
                                std::weak_ptr<BrowserWindowOwner> owner);

  ModuleWindow(const ParlevoWebKitModule& module, std::weak_ptr<BrowserWindowOwner> owner);
  ~ModuleWindow() override;
  ModuleWindow(const ModuleWindow&) = delete;
  ModuleWindow& operator=(const ModuleWindow&) = delete;

  void setTitle(const std::string& title) override;
  void setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) override;
  void setFloating() override;
  void setSize(double width, double height) override;
  void show() override;
  void setShowRule(const ShowRule& rule) override;
  void hide() override;
  bool isVisible() const override;
  std::optional<std::string> url() const override;
  void load(const std::string& url) override;

 private:
  static void committed(void* self) noexcept;
  static void finished(void* self) noexcept;
  static void failed(void* self, const char* description) noexcept;
  static void closed(void* self) noexcept;
  static constexpr ParlevoWebKitWindowEvents kEvents = {committed, finished, failed, closed};

  const ParlevoWebKitModule& module_;
  ParlevoWebKitWindow* window_ = nullptr;
  std::weak_ptr<BrowserWindowOwner> owner_;
  std::weak_ptr<BrowserWindowDelegate> delegate_;
};

// Writes one fixed line to the plug-in's log without ever throwing: the module's log.
void writeModuleLine(const char* line) noexcept;

}  // namespace parlevo
