#pragma once

#include <memory>
#include <string>
#include <vector>

namespace parlevo {

// What a share service takes: a file by its absolute path, a web address, or text.
struct ShareItem {
  enum class Kind { file, webAddress, text };
  Kind kind = Kind::text;
  std::string value;

  bool operator==(const ShareItem&) const = default;
};

// The outcome of one share: at most one of the two calls, on the main thread, handed
// to the main queue's postCallback from whichever thread has it.
class ShareServiceDelegate {
 public:
  virtual ~ShareServiceDelegate() = default;
  virtual void didShareItems() = 0;
  virtual void didFailToShareItems(const std::string& description) = 0;
};

// The system's share services, each known by a name. Main thread.
class ShareServices {
 public:
  virtual ~ShareServices() = default;

  // Bounded to about a second: the share facility can be reached now or started on
  // demand.
  virtual bool isAvailable() = 0;
  // Without waiting for the answer: starts finding out what isAvailable will answer, so
  // that the call that needs it later finds it in hand.
  virtual void prepareAvailability() = 0;

  // False for a name that names no service.
  virtual bool canPerformWithItems(const std::string& serviceName,
                                   const std::vector<ShareItem>& items) = 0;

  // Hands the items to the named service, which then works with the user on its own.
  // A name that names no service does nothing and calls nothing. The delegate is kept
  // until its call has returned.
  virtual void performWithItems(const std::string& serviceName, const std::vector<ShareItem>& items,
                                std::shared_ptr<ShareServiceDelegate> delegate) = 0;
};

}  // namespace parlevo
