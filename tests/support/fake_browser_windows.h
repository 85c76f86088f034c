#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser_window.h"
#include "support/show_rule.h"

namespace parlevo::testing {

// A window the test drives: it plays the web view (commits, finishes, fails) and the
// user (closes).
class FakeBrowserWindow final : public BrowserWindow {
 public:
  void setTitle(const std::string& t) override { title = t; }
  void setDelegate(std::weak_ptr<BrowserWindowDelegate> d) override { delegate = std::move(d); }
  void setFloating() override { floating = true; }
  void setSize(double w, double h) override {
    width = w;
    height = h;
  }
  void show() override {
    visible = true;
    ++shows;
  }
  void setShowRule(const ShowRule& rule) override { showRule = rule; }
  void hide() override {
    visible = false;
    ++hides;
  }
  bool isVisible() const override { return visible; }
  std::optional<std::string> url() const override { return address; }
  void load(const std::string& u) override { loads.push_back(u); }

  // The web view reached an address: commit then finish, as WebKit reports a load,
  // each shown by the show rule first as the real window does.
  void commit(const std::string& reached) {
    address = reached;
    if (showsAt(showRule.commits, reached)) show();
    if (auto o = owner.lock()) o->onPageCommitted(*this);
  }
  void finish() {
    if (showsAt(showRule.finishes, address.value_or(""))) show();
    if (auto o = owner.lock()) o->onPageFinished(*this);
  }
  void reach(const std::string& reached) {
    commit(reached);
    finish();
  }
  void fail(const std::string& description) {
    if (auto o = owner.lock()) o->onPageFailed(*this, description);
  }
  // The user's close button.
  void close() {
    visible = false;
    closed = true;
    if (auto d = delegate.lock()) d->onClose(*this);
  }

  std::weak_ptr<BrowserWindowOwner> owner;
  std::weak_ptr<BrowserWindowDelegate> delegate;
  std::string title;
  bool floating = false;
  ShowRule showRule;
  double width = 0;  // 0: never sized
  double height = 0;
  bool visible = false;
  bool closed = false;
  int shows = 0;
  int hides = 0;
  std::optional<std::string> address;
  std::vector<std::string> loads;
};

class FakeBrowserWindows final : public BrowserWindows {
 public:
  BrowserWindowLoad open(const std::string& name,
                         std::weak_ptr<BrowserWindowOwner> owner) override {
    names.push_back(name);
    if (failure) return {nullptr, *failure};
    auto window = std::make_shared<FakeBrowserWindow>();
    window->owner = owner;
    windows.push_back(window);
    if (auto o = owner.lock()) o->onLoaded(window);
    return {window, {}};
  }

  void prewarm() override { ++prewarms; }

  int prewarms = 0;
  // Windows made so far; the test keeps only weak references, like the system would.
  std::vector<std::weak_ptr<FakeBrowserWindow>> windows;
  std::vector<std::string> names;
  std::optional<std::string> failure;  // set: every load fails with this text

  std::shared_ptr<FakeBrowserWindow> last() const {
    return windows.empty() ? nullptr : windows.back().lock();
  }
};

}  // namespace parlevo::testing
