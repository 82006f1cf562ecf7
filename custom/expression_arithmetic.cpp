/*
 * Out-of-line throwers for the two arithmetic errors, each raising quorvane::Error with its
 * message.
 */
#include "custom/expression_arithmetic.h"

namespace quorvane::expression {

void ThrowOverflow() { throw Error("Floating point overflow"); }
void ThrowInvalidOperation() { throw Error("Invalid floating point operation"); }

}  // namespace quorvane::expression
