#include "platform/linux/default_context.h"

namespace parlevo {

DefaultContext& DefaultContext::process() {
  // Never destroyed: the UI thread runs until the process exits.
  static auto* context = new DefaultContext();
  return *context;
}

ThreadMode DefaultContext::mode() {
  if (!mode_) mode_ = chooseThreadMode(observeThreadModeFacts());
  return *mode_;
}

void DefaultContext::serve() {
  if (mode() == ThreadMode::uiThread) ui_.post([] {});
}

void DefaultContext::dispatch(std::function<void()> task) {
  if (mode() == ThreadMode::mainThread) {
    task();
    return;
  }
  ui_.post(std::move(task));
}

}  // namespace parlevo
