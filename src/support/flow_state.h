#pragma once

#include <string>
#include <string_view>

namespace parlevo {

// The anti-forgery value of one browser flow: 128 random bits from the kernel's
// generator (getrandom) as 32 lower-case hex digits, fresh at each call. Any thread.
std::string newFlowState();

// Whether `given` is exactly `expected`, in a time that does not depend on where they
// differ; an empty `expected` matches nothing. Any thread.
bool matchesFlowState(std::string_view expected, std::string_view given);

}  // namespace parlevo
