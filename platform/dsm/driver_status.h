// What the user reads when a call to the scanner driver fails, in the
// source's window or, when it has none, in a message box.
#pragma once

#include <string>

#include "platform/dsm/driver_protocol.h"

namespace quorvane::dsm {

std::string Explain(DriverStatus status);

}  // namespace quorvane::dsm
