#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/browser_window.h"

namespace parlevo {

class DefaultContext;

// A window whose GTK window lives on the UI thread (the UI-thread mode). Main thread.
// Each call is posted to the UI thread in order. The page reports come back as
// platform callbacks of the main queue, with the address the window had then, and
// reach the owner and the delegate through weak references, as a GTK window's own
// do. The show rule is applied on the UI thread, so a window shows while the main
// thread is busy elsewhere. The getters answer from what was last asked for or
// reported. Reports of a load that a later load() replaced are dropped: on the main
// thread that load would have cut them off. Letting go of it destroys the GTK window
// on the UI thread.
class UiThreadWindow final : public BrowserWindow {
 public:
  // Makes the module's window on the UI thread with `open`, called there with the
  // owner it is to report to; a window it does not make fails each load with its
  // error.
  using Opener = std::function<BrowserWindowLoad(std::weak_ptr<BrowserWindowOwner> owner)>;
  static std::shared_ptr<UiThreadWindow> open(DefaultContext& context,
                                              std::weak_ptr<BrowserWindowOwner> owner,
                                              Opener opener);

  UiThreadWindow(DefaultContext& context, std::weak_ptr<BrowserWindowOwner> owner);
  ~UiThreadWindow() override;
  UiThreadWindow(const UiThreadWindow&) = delete;
  UiThreadWindow& operator=(const UiThreadWindow&) = delete;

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
  class Remote;
  enum class Page { committed, finished, failed };
  // Whether the window was shown when the UI thread had applied `calls` show() and
  // hide() calls.
  struct Visibility {
    unsigned calls = 0;
    bool visible = false;
  };
  void onUiThread(std::function<void(Remote&)> call);
  void pageReported(Page page, unsigned load, Visibility seen, std::optional<std::string> url,
                    const std::string& description);
  void closed();

  DefaultContext& context_;
  std::shared_ptr<Remote> remote_;
  std::weak_ptr<BrowserWindowOwner> owner_;
  std::weak_ptr<BrowserWindowDelegate> delegate_;
  bool visible_ = false;
  unsigned visibilityCalls_ = 0;  // show and hide calls so far
  std::optional<std::string> url_;
  unsigned loads_ = 0;  // load calls so far
};

}  // namespace parlevo
