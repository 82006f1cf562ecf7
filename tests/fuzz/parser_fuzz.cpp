// Feeds arbitrary text to the expression parser, with variables X, y and R1
// known: it may throw an Error (overflow, invalid operation), but must never
// crash, hang or touch memory it does not own, and its outcome must hold
// together: a reported code is one of the syntax error codes, and a failed
// evaluation has the result 0. Where Evaluate ends without an error, the
// postfix program of the same text must take the same parse to the same end
// and, run with the same arithmetic, give the same result bit for bit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "custom/parser.h"
#include "platform/error.h"

namespace {

long double VariableValue(std::string_view name) { return name == "R1" ? 200 : 0.5L; }

// The program run on a stack of values; `fault` tells whether any step faulted.
long double Run(const quorvane::PostfixProgram& program, bool& fault) {
    using quorvane::expression::Operation;
    std::vector<long double> operands;
    for (const quorvane::PostfixStep& step : program) {
        if (step.operation == Operation::Push) {
            operands.push_back(step.variableName.empty() ? step.value : VariableValue(step.variableName));
            continue;
        }
        long double right = 0;
        if (quorvane::expression::IsBinary(step.operation)) {
            right = operands.back();
            operands.pop_back();
        }
        quorvane::expression::Operate(step.operation, step.function, operands.back(), right, fault);
    }
    if (operands.size() != 1) std::abort();
    return operands.back();
}

void ExpectTheSameAsThePostfixProgram(quorvane::TMathParser& parser) {
    const std::uint8_t errorCode = parser.ErrorCode;
    const bool failed = parser.Failed;
    const long double result = parser.ResultValue;
    const std::optional<quorvane::PostfixProgram> program = parser.Postfix();
    if (parser.ErrorCode != errorCode) std::abort();
    if (!program) {
        if (errorCode == 0 && !failed) std::abort();  // without a syntax error, only a "!" leaves no program
        return;
    }
    bool fault = false;
    const long double value = Run(*program, fault);
    if (fault != failed) std::abort();
    if (!failed && std::memcmp(&value, &result, 10) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvane::TMathParser parser;
    int events = 0;
    parser.OnParseError = [&events](quorvane::TMathParser& sender, int code) {
        ++events;
        if (code != 1 && (code < 3 || code > 7)) std::abort();
        if (sender.Failed || code != sender.ErrorCode) std::abort();
    };
    parser.OnGetVar = [](quorvane::TMathParser&, std::string_view name, long double& value, bool& found) {
        found = name == "X" || name == "y" || name == "R1";
        value = VariableValue(name);
    };
    parser.ParseString.assign(reinterpret_cast<const char*>(data), size);
    try {
        parser.Evaluate();
    } catch (const quorvane::Error&) {
        return 0;
    }
    if (events != (parser.ErrorCode != 0 ? 1 : 0)) std::abort();
    if (parser.Failed && (parser.ResultValue != 0 || std::signbit(parser.ResultValue))) std::abort();
    if (!parser.Failed && parser.ErrorCode != 0) std::abort();
    ExpectTheSameAsThePostfixProgram(parser);
    return 0;
}
