// The helper's side of reading and setting a device's options: each is found
// by its standard name and answered through SANE's own descriptor, so that
// the source manager never needs one.
#pragma once

#include <sane/sane.h>

#include <string>

#include "platform/dsm/driver_protocol.h"

namespace quorvane::dsm {

// A string-list option: found, current value, values. Absent or inactive
// options, and those of another kind, are not found.
void DescribeStrings(SANE_Handle device, const std::string& name, MessageWriter& answer);
// A one-word number with a range or a word list: found, unit, minimum,
// maximum, step, the list, current value.
void DescribeNumber(SANE_Handle device, const std::string& name, MessageWriter& answer);
SANE_Status SetString(SANE_Handle device, const std::string& name, const std::string& value);
SANE_Status SetNumber(SANE_Handle device, const std::string& name, double value);

}  // namespace quorvane::dsm
