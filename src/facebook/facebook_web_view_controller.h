#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/browser_window.h"

namespace parlevo {

class Facebook;

// Controls the Facebook login window: keeps it hidden until a page needs the user, cuts
// the token out of the login-success address and reports to its parent. Also the base
// of the other web window controllers, which override awakeFromNib and the four
// callbacks and never call the versions here. Main thread only.
class FacebookWebViewController : public BrowserWindowOwner,
                                  public BrowserWindowDelegate,
                                  public std::enable_shared_from_this<FacebookWebViewController> {
 public:
  ~FacebookWebViewController() override = default;

  // Keeps the window, then sets its title, delegate (this controller) and floating level.
  void awakeFromNib(const std::shared_ptr<BrowserWindow>& window) override;
  void didCommitLoad(BrowserWindow& window) override;
  void didFinishLoad(BrowserWindow& window) override;
  void didFailLoad(BrowserWindow& window, const std::string& description) override;
  void windowWillClose(BrowserWindow& window) override;

  // Brings the window to the front as the key window; harmless when already shown.
  void showUI();

  // Starts a login: the parent and permission text to report with, then the address
  // to load. The window stays hidden until a page needs the user.
  void startLogin(std::weak_ptr<Facebook> reportTo, std::optional<std::string> permissionText,
                  const std::string& url);

  // The window outlet; null until the resource has been loaded.
  const std::shared_ptr<BrowserWindow>& window() const { return window_; }

  // The value after the first case-insensitive occurrence of `name` (which includes its
  // "=") up to the next "&" or the end, unchanged; absent when `name` does not occur.
  static std::optional<std::string> extractParameter(const std::string& name,
                                                     const std::string& url);

  std::weak_ptr<Facebook> parent;
  // The permission text of the login in progress, handed back with the token.
  std::optional<std::string> permissions;

 protected:
  std::shared_ptr<BrowserWindow> window_;

 private:
  // Per login: a page that fails before the window was shown is reported, once.
  bool shownThisLogin_ = false;
  bool failureReported_ = false;
};

}  // namespace parlevo
