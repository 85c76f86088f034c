/*
 * Builds a token whose lifetime in seconds becomes a fixed point on the platform's clock at
 * construction. The conversion saturates, so huge lifetimes of either sign still give a valid time
 * point.
 */
#include "facebook/facebook_authentication_token.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/clock.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

using TimePoint = FacebookAuthenticationToken::TimePoint;

// now + seconds, held at the ends of the clock's range instead of overflowing it.
TimePoint later(TimePoint now, double seconds) {
  using Ticks = TimePoint::duration;
  const double perSecond = static_cast<double>(Ticks::period::den) / Ticks::period::num;
  const double ticks = seconds * perSecond;
  const double sinceEpoch = static_cast<double>(now.time_since_epoch().count());
  const double maxTicks = static_cast<double>(std::numeric_limits<Ticks::rep>::max());
  // Compared as doubles before the cast, since converting an out-of-range double to an integer is
  // undefined. The negated form also catches NaN, which ends at the maximum.
  if (!(ticks < maxTicks - sinceEpoch)) return TimePoint::max();
  if (!(ticks > -maxTicks - sinceEpoch)) return TimePoint::min();
  return now + Ticks(static_cast<Ticks::rep>(std::llround(ticks)));
}

}  // namespace

FacebookAuthenticationToken::FacebookAuthenticationToken(std::string token, double secondsToExpiry,
                                                         std::optional<std::string> permissions)
    : authenticationToken_(std::move(token)), permissions_(std::move(permissions)) {
  // Zero leaves the expiry empty; a negative value such as -60 gives a time one minute ago.
  if (secondsToExpiry != 0) expiry_ = later(platform().clock->now(), secondsToExpiry);
}

}  // namespace parlevo
