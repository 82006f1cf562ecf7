// A clean custom-filter expression (custom/variable_template.h) parsed once
// into a postfix program over the pixel's three values.
//
// For a clean expression the substituted text of every pixel has the same
// tokens, only the variables' numerals differ, so the parser takes the same
// steps for every pixel and computes the same operations on different values.
// The parser gives those operations as it parses the expression itself, with
// the variables' names standing where their numerals would
// (TMathParser::Postfix). The program performs them with the parser's
// arithmetic (expression::Operate): its result, its faults and its overflow
// errors are those of parsing the substituted text. Which operation runs
// first does not change them: every operation runs for every pixel, a fault
// makes the result 0 wherever it happens, and any overflow ends the
// evaluation with the same error.
//
// That freedom makes two shortcuts exact. A part of the expression that
// depends on one variable, or none, or on two and calls a function or a
// power, is computed once for every value of its variables into a table, with
// its faults and overflows, when the program runs for more pixels than the
// table has entries; and an operand pushed only to be taken by the next
// operation is read by the operation itself.
//
// Only expressions that parse completely are compiled; one with a syntax
// error, a "!", a name that is neither a function nor a variable, or a
// numeral beyond the extended range is left to the textual path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "custom/expression_arithmetic.h"
#include "custom/parser.h"
#include "custom/variable_template.h"

namespace quorvane {

// Where Push and the binary operations take their (right) operand.
enum class Source : std::uint8_t { Stack, Variable, Constant, Table };

// One operation of a compiled program. A binary operation may take its right
// operand from the instruction itself instead of the stack.
struct Instruction {
    expression::Operation operation = expression::Operation::Push;
    Source source = Source::Stack;
    Variable variable = Variable::Red;                                  // Source::Variable
    expression::MathFunction function = expression::MathFunction::Abs;  // Operation::Function
    std::uint8_t table = 0;                                             // Source::Table
    long double constant = 0;                                           // Source::Constant

    bool operator==(const Instruction&) const = default;
};

class CompiledExpression {
public:
    // The program for `expression`, to be run for `runs` pixels, or nothing
    // when the expression is not clean or does not parse completely.
    static std::optional<CompiledExpression> Compile(std::string_view expression, const VariableTemplate& analysis,
                                                     std::int64_t runs);

    // The channel byte for a pixel's red, green and blue: ChannelByte of the
    // result, 0 after a fault. Throws the overflow error as the parser would.
    std::uint8_t Evaluate(const std::array<std::uint8_t, VariableCount>& values) const;

    // results[x] := Evaluate of pixel x of the row (bytes blue, green, red).
    // Runs each instruction over many pixels at a time; throws what Evaluate
    // of the first pixel that raises an error throws.
    void EvaluateRow(const std::uint8_t* row, int width, std::uint8_t* results) const;

    // The entries of all its tables: what compiling cost beyond the parse.
    std::size_t TableEntries() const;

    // Every operand waiting for its operation stands on an entry of the parse
    // stack, so no program needs more operands at a time than it has entries.
    static constexpr int MaximumOperands = TMathParser::MaximumStackDepth;

    // A part of the expression computed for every value of its variables.
    struct Table {
        enum class Outcome : std::uint8_t { Value, Fault, Overflows };
        std::vector<Variable> variables;  // the index's bytes, lowest first
        std::vector<long double> values;
        std::vector<Outcome> outcomes;
        std::vector<Instruction> program;  // the part itself, to raise an overflow again
    };

private:
    CompiledExpression(std::vector<Instruction> program, std::vector<Table> tables)
        : program_(std::move(program)), tables_(std::move(tables)) {}

    long double Run(const std::vector<Instruction>& program, const std::array<std::uint8_t, VariableCount>& values,
                    bool& fault) const;
    long double Look(const Table& table, const std::array<std::uint8_t, VariableCount>& values, bool& fault) const;
    void RunLanes(const std::uint8_t* pixels, int count, std::uint8_t* results) const;

    friend class ProgramOptimiser;

    std::vector<Instruction> program_;
    std::vector<Table> tables_;
};

}  // namespace quorvane
