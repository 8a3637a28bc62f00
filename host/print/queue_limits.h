// The print command's device-mode options held against what the queue's
// driver lists (DeviceCapabilitiesW), so that a value the queue would print
// as something else is refused in words before any job exists.
#pragma once

#include <string>

#include "print_options.h"

namespace zeruv_print {

// False with the reason in `message`, the value as the user typed it and
// the queue's limits, when the options ask for copies outside what the queue
// prints or for a paper it does not list. A queue whose driver answers
// neither question is held to the copies a device mode holds alone.
bool FitsQueue(const PrintOptions& options, const std::u16string& queue, std::string& message);

} // namespace zeruv_print
