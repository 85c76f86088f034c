// Implements BrowserWindow for the UI-thread mode over the module's own window on the
// UI thread. Does not touch GTK itself.
#include "platform/linux/ui_thread_window.h"

#include "platform/linux/default_context.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

// Lives on the UI thread, apart from its construction; the module's window holds it
// weakly as its owner and delegate.
class UiThreadWindow::Remote final : public BrowserWindowOwner,
                                     public BrowserWindowDelegate,
                                     public std::enable_shared_from_this<Remote> {
 public:
  explicit Remote(std::weak_ptr<UiThreadWindow> window) : window_(std::move(window)) {}

  // Until this has run, real_ is null: apply() then drops its call and load() reports a failure.
  void onLoaded(const std::shared_ptr<BrowserWindow>& window) override {
    real_ = window;
    real_->setDelegate(weak_from_this());
  }
  void onPageCommitted(BrowserWindow& window) override { report(Page::committed, window, {}); }
  void onPageFinished(BrowserWindow& window) override { report(Page::finished, window, {}); }
  void onPageFailed(BrowserWindow& window, const std::string& description) override {
    report(Page::failed, window, description);
  }
  void onClose(BrowserWindow&) override {
    toMain([](UiThreadWindow& window) { window.closed(); });
  }

  // The window could not be made: every load reports this instead.
  void fail(std::string why) { failure_ = std::move(why); }
  void apply(const std::function<void(BrowserWindow&)>& call) {
    if (real_) call(*real_);
  }
  void load(unsigned load, const std::string& url) {
    // Stored before the window is asked to load, because report() stamps each page report with
    // load_; one raised during the call would otherwise carry the previous number.
    load_ = load;
    if (real_) {
      real_->load(url);
      return;
    }
    // No address goes with this failure, so the proxy keeps the one its own load() stored.
    toMain([load, seen = seen(), failure = failure_](UiThreadWindow& window) {
      window.pageReported(Page::failed, load, seen, std::nullopt, failure);
    });
  }
  // The main thread's show() or hide() numbered `calls`.
  void setVisible(unsigned calls, bool visible) {
    visibilityCalls_ = calls;
    apply([visible](BrowserWindow& w) { visible ? w.show() : w.hide(); });
  }
  void drop() { real_.reset(); }

 private:
  // The proxy is held weakly while the call is queued, so a call that arrives after the proxy is
  // gone does nothing; lock() keeps it alive for the length of the call.
  void toMain(std::function<void(UiThreadWindow&)> call) {
    platform().mainQueue->postCallback([window = window_, call = std::move(call)] {
      if (auto alive = window.lock()) call(*alive);
    });
  }
  // Whether the window is shown now, its show rule included.
  Visibility seen() const { return {visibilityCalls_, real_ && real_->isVisible()}; }
  void report(Page page, BrowserWindow& window, std::string description) {
    // Number, visibility and address are read here on the UI thread, when the event happens; the
    // main thread gets copies and does not touch the window.
    toMain([page, load = load_, seen = seen(), url = window.url(),
            description = std::move(description)](UiThreadWindow& proxy) {
      proxy.pageReported(page, load, seen, url, description);
    });
  }

  const std::weak_ptr<UiThreadWindow> window_;
  std::shared_ptr<BrowserWindow> real_;
  std::string failure_;
  unsigned load_ = 0;
  unsigned visibilityCalls_ = 0;
};

UiThreadWindow::UiThreadWindow(DefaultContext& context, std::weak_ptr<BrowserWindowOwner> owner)
    : context_(context), owner_(std::move(owner)) {}

UiThreadWindow::~UiThreadWindow() {
  // The task holds its own reference to the remote, which therefore outlives this object until
  // real_ is released on the UI thread. remote_ is null if the object was constructed without
  // open().
  if (remote_) context_.dispatch([remote = remote_] { remote->drop(); });
}

std::shared_ptr<UiThreadWindow> UiThreadWindow::open(DefaultContext& context,
                                                     std::weak_ptr<BrowserWindowOwner> owner,
                                                     Opener opener) {
  auto window = std::make_shared<UiThreadWindow>(context, std::move(owner));
  // The remote needs a weak pointer to the window, so it can be made only once a shared_ptr owns
  // the window.
  window->remote_ = std::make_shared<Remote>(window);
  // Queued before the caller has the window, so the opener runs ahead of whatever the caller then
  // posts through it.
  window->onUiThread([opener = std::move(opener)](Remote& remote) {
    BrowserWindowLoad load = opener(remote.weak_from_this());
    if (load.window == nullptr) remote.fail(load.error);
  });
  return window;
}

void UiThreadWindow::onUiThread(std::function<void(Remote&)> call) {
  // The task captures the remote and not this object, so it can still run after the proxy is
  // destroyed.
  context_.dispatch([remote = remote_, call = std::move(call)] { call(*remote); });
}

void UiThreadWindow::setTitle(const std::string& title) {
  onUiThread([title](Remote& r) { r.apply([&](BrowserWindow& w) { w.setTitle(title); }); });
}

void UiThreadWindow::setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void UiThreadWindow::setFloating() {
  onUiThread([](Remote& r) { r.apply([](BrowserWindow& w) { w.setFloating(); }); });
}

void UiThreadWindow::setSize(double width, double height) {
  onUiThread(
      [width, height](Remote& r) { r.apply([&](BrowserWindow& w) { w.setSize(width, height); }); });
}

void UiThreadWindow::show() {
  visible_ = true;
  // The number is taken on the main thread as the call is made and travels with it, so a later
  // report tells which calls it had seen.
  onUiThread([calls = ++visibilityCalls_](Remote& r) { r.setVisible(calls, true); });
}

void UiThreadWindow::setShowRule(const ShowRule& rule) {
  onUiThread([rule](Remote& r) { r.apply([&](BrowserWindow& w) { w.setShowRule(rule); }); });
}

void UiThreadWindow::hide() {
  visible_ = false;
  onUiThread([calls = ++visibilityCalls_](Remote& r) { r.setVisible(calls, false); });
}

bool UiThreadWindow::isVisible() const {
  return visible_;
}

std::optional<std::string> UiThreadWindow::url() const {
  return url_;
}

void UiThreadWindow::load(const std::string& url) {
  // As the web view answers at once with the address asked for.
  url_ = url;
  onUiThread([load = ++loads_, url](Remote& r) { r.load(load, url); });
}

// Suppose show() was call 1 and hide() call 2. A report with seen.calls 1 leaves visible_ false,
// whatever it saw; one with seen.calls 2 sets it.
void UiThreadWindow::pageReported(Page page, unsigned load, Visibility seen,
                                  std::optional<std::string> url, const std::string& description) {
  // The show rule may have shown the window; a show() or hide() asked since wins.
  if (seen.calls == visibilityCalls_) visible_ = seen.visible;
  // After two load() calls loads_ is 2, so a report of load 1 ends here, though its visibility may
  // still have been used.
  if (load != loads_) return;
  if (url) url_ = std::move(url);
  auto owner = owner_.lock();
  if (!owner) return;
  switch (page) {
    case Page::committed:
      owner->onPageCommitted(*this);
      return;
    case Page::finished:
      owner->onPageFinished(*this);
      return;
    case Page::failed:
      owner->onPageFailed(*this, description);
      return;
  }
}

void UiThreadWindow::closed() {
  // Cleared first, so isVisible() already answers false inside onClose().
  visible_ = false;
  if (auto delegate = delegate_.lock()) delegate->onClose(*this);
}

}  // namespace parlevo
