#include "custom/compiled_expression.h"

#include <algorithm>
#include <bit>
#include <string>
#include <type_traits>

#include "custom/textual_evaluation.h"
#include "platform/error.h"

namespace quorvane {

using expression::IsBinary;
using expression::Operation;

namespace {

// The parser's program for a clean expression: its variables' names stand
// where every pixel's numerals stand, and are the only names it knows.
// Nothing when the expression does not parse completely, holds a "!", or a
// numeral beyond the extended range, which every pixel's evaluation raises.
std::optional<std::vector<Instruction>> ParsedProgram(std::string_view expression) {
    TMathParser parser;
    parser.ParseString = expression;
    parser.OnGetVar = [](TMathParser&, std::string_view name, long double&, bool& found) {
        found = VariableNamed(name).has_value();
    };
    std::optional<PostfixProgram> postfix;
    try {
        postfix = parser.Postfix();
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!postfix) return std::nullopt;
    std::vector<Instruction> program;
    program.reserve(postfix->size());
    for (const PostfixStep& step : *postfix) {
        Instruction& instruction = program.emplace_back();
        instruction.operation = step.operation;
        instruction.function = step.function;
        if (step.operation != Operation::Push) continue;
        if (const std::optional<Variable> variable = VariableNamed(step.variableName)) {
            instruction.source = Source::Variable;
            instruction.variable = *variable;
        } else {
            instruction.source = Source::Constant;
            instruction.constant = step.value;
        }
    }
    return program;
}

}  // namespace

// Turns a plain postfix program into tables and fused operands.
class ProgramOptimiser {
public:
    ProgramOptimiser(std::vector<Instruction> program, std::int64_t runs) : program_(std::move(program)), runs_(runs) {
        for (std::size_t end = 0; end < program_.size(); ++end) parts_.push_back(PartEndingAt(end));
    }

    CompiledExpression Optimised() && {
        CompiledExpression compiled(Fused(Folded()), {});
        compiled.tables_ = std::move(tables_);
        for (CompiledExpression::Table& table : compiled.tables_) Fill(compiled, table);
        return compiled;
    }

private:
    // The part of the expression whose value the instruction at some index
    // computes: the instructions from `start` to that index.
    struct Part {
        std::size_t start = 0;
        unsigned variables = 0;  // a bit per variable it depends on
        bool costly = false;     // calls a function or a power
    };

    Part PartEndingAt(std::size_t end) const {
        const Instruction& instruction = program_[end];
        if (instruction.operation == Operation::Push)
            return {end, instruction.source == Source::Variable ? 1u << static_cast<int>(instruction.variable) : 0u,
                    false};
        const Part& operand = parts_[end - 1];
        Part part = operand;
        if (IsBinary(instruction.operation)) {
            const Part& left = parts_[operand.start - 1];
            part = {left.start, left.variables | operand.variables, left.costly || operand.costly};
        }
        part.costly =
            part.costly || instruction.operation == Operation::Function || instruction.operation == Operation::Power;
        return part;
    }

    // A table saves work when its part is computed for more pixels than the
    // table has entries (at most 65536); filling it then costs no more than
    // computing the part for every pixel would.
    bool Tabulates(const Instruction& root, const Part& part) const {
        constexpr std::size_t MaximumTables = 256;
        const int variables = std::popcount(part.variables);
        const bool worthIt = variables <= 1 || (variables == 2 && part.costly);
        return root.operation != Operation::Push && worthIt && tables_.size() < MaximumTables &&
               std::int64_t{1} << (8 * variables) <= runs_;
    }

    // The instructions for the whole program: for each part its table when it
    // is worth one, else its operands' instructions and its own. A sum of
    // thousands of terms nests as deep as it is long, so the walk keeps its
    // own stack of the parts still to visit.
    std::vector<Instruction> Folded() {
        struct Visit {
            std::size_t end;
            bool operandsDone;
        };
        std::vector<Instruction> folded;
        std::vector<Visit> pending{{program_.size() - 1, false}};
        while (!pending.empty()) {
            const Visit visit = pending.back();
            pending.pop_back();
            const Instruction& root = program_[visit.end];
            const Part& part = parts_[visit.end];
            if (visit.operandsDone || root.operation == Operation::Push) {
                folded.push_back(root);
            } else if (Tabulates(root, part)) {
                folded.push_back(Tabulated(visit.end, part));
            } else {
                // The left operand's instructions come first, then the right one's, then the root.
                pending.push_back({visit.end, true});
                pending.push_back({visit.end - 1, false});
                if (IsBinary(root.operation)) pending.push_back({parts_[visit.end - 1].start - 1, false});
            }
        }
        return folded;
    }

    // The instruction that looks up the part ending at `end` in its table: a
    // new table, or the one of an equal part met before.
    Instruction Tabulated(std::size_t end, const Part& part) {
        CompiledExpression::Table table;
        for (Variable variable : {Variable::Red, Variable::Green, Variable::Blue})
            if (part.variables & (1u << static_cast<int>(variable))) table.variables.push_back(variable);
        table.program.assign(program_.begin() + static_cast<std::ptrdiff_t>(part.start),
                             program_.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        Instruction look;
        look.source = Source::Table;
        const auto equal = std::ranges::find_if(
            tables_, [&table](const CompiledExpression::Table& known) { return known.program == table.program; });
        look.table = static_cast<std::uint8_t>(equal - tables_.begin());
        if (equal == tables_.end()) tables_.push_back(std::move(table));
        return look;
    }

    // A Push followed by a binary operation becomes that operation's right operand.
    static std::vector<Instruction> Fused(const std::vector<Instruction>& program) {
        std::vector<Instruction> fused;
        for (std::size_t index = 0; index < program.size(); ++index) {
            const Instruction& instruction = program[index];
            if (instruction.operation == Operation::Push && index + 1 < program.size() &&
                IsBinary(program[index + 1].operation)) {
                Instruction operation = instruction;
                operation.operation = program[++index].operation;
                fused.push_back(operation);
            } else {
                fused.push_back(instruction);
            }
        }
        return fused;
    }

    static void Fill(const CompiledExpression& compiled, CompiledExpression::Table& table) {
        using Outcome = CompiledExpression::Table::Outcome;
        const std::size_t size = std::size_t{1} << (8 * table.variables.size());
        table.values.resize(size);
        table.outcomes.resize(size);
        std::array<std::uint8_t, VariableCount> values{};
        for (std::size_t index = 0; index < size; ++index) {
            for (std::size_t digit = 0; digit < table.variables.size(); ++digit)
                values[static_cast<int>(table.variables[digit])] = static_cast<std::uint8_t>(index >> (8 * digit));
            bool fault = false;
            try {
                table.values[index] = compiled.Run(table.program, values, fault);
                table.outcomes[index] = fault ? Outcome::Fault : Outcome::Value;
            } catch (const Error&) {
                table.outcomes[index] = Outcome::Overflows;
            }
        }
    }

    std::vector<Instruction> program_;
    std::int64_t runs_;
    std::vector<Part> parts_;
    std::vector<CompiledExpression::Table> tables_;
};

std::optional<CompiledExpression> CompiledExpression::Compile(std::string_view expression,
                                                              const VariableTemplate& analysis, std::int64_t runs) {
    if (!analysis.clean) return std::nullopt;
    std::optional<std::vector<Instruction>> program = ParsedProgram(expression);
    if (!program) return std::nullopt;
    return ProgramOptimiser(std::move(*program), runs).Optimised();
}

long double CompiledExpression::Look(const Table& table, const std::array<std::uint8_t, VariableCount>& values,
                                     bool& fault) const {
    std::size_t index = 0;
    for (std::size_t digit = 0; digit < table.variables.size(); ++digit)
        index |= std::size_t{values[static_cast<int>(table.variables[digit])]} << (8 * digit);
    switch (table.outcomes[index]) {
        case Table::Outcome::Value: return table.values[index];
        case Table::Outcome::Fault: fault = true; return 0;
        case Table::Outcome::Overflows: break;
    }
    return Run(table.program, values, fault);  // raises the overflow where the pixel is
}

long double CompiledExpression::Run(const std::vector<Instruction>& program,
                                    const std::array<std::uint8_t, VariableCount>& values, bool& fault) const {
    std::array<long double, MaximumOperands> operands;
    int top = -1;  // index of the top operand
    for (const Instruction& instruction : program) {
        long double operand = 0;
        switch (instruction.source) {
            case Source::Stack: break;
            case Source::Variable: operand = values[static_cast<int>(instruction.variable)]; break;
            case Source::Constant: operand = instruction.constant; break;
            case Source::Table: operand = Look(tables_[instruction.table], values, fault); break;
        }
        if (instruction.operation == Operation::Push) {
            operands[++top] = operand;
            continue;
        }
        if (IsBinary(instruction.operation) && instruction.source == Source::Stack) operand = operands[top--];
        // A fault leaves 0 in place of the result, as the parser does, and the
        // computation goes on, so that a later overflow is still raised.
        expression::Operate(instruction.operation, instruction.function, operands[top], operand, fault);
    }
    return operands[0];
}

namespace {

// Pixels an instruction runs over at a time.
constexpr int Lanes = 64;
using Lane = std::array<long double, Lanes>;

std::array<std::uint8_t, VariableCount> PixelValues(const std::uint8_t* pixel) {
    return {pixel[2], pixel[1], pixel[0]};
}

// step(function) with the function as a constant of its own type, so that a
// loop inside the step is compiled for that one function.
template <typename Step>
void WithFunction(expression::MathFunction function, const Step& step) {
    using expression::MathFunction;
    switch (function) {
        case MathFunction::Abs: return step(std::integral_constant<MathFunction, MathFunction::Abs>{});
        case MathFunction::Atan: return step(std::integral_constant<MathFunction, MathFunction::Atan>{});
        case MathFunction::Cos: return step(std::integral_constant<MathFunction, MathFunction::Cos>{});
        case MathFunction::Exp: return step(std::integral_constant<MathFunction, MathFunction::Exp>{});
        case MathFunction::Ln: return step(std::integral_constant<MathFunction, MathFunction::Ln>{});
        case MathFunction::Round: return step(std::integral_constant<MathFunction, MathFunction::Round>{});
        case MathFunction::Sin: return step(std::integral_constant<MathFunction, MathFunction::Sin>{});
        case MathFunction::Sqrt: return step(std::integral_constant<MathFunction, MathFunction::Sqrt>{});
        case MathFunction::Sqr: return step(std::integral_constant<MathFunction, MathFunction::Sqr>{});
        case MathFunction::Trunc: return step(std::integral_constant<MathFunction, MathFunction::Trunc>{});
    }
}

}  // namespace

// Every instruction runs over all the lanes before the next one: the same
// operations on the same values as the pixel-by-pixel run, in the same order
// for each pixel. Only which pixel's error comes first may differ, so a
// caller that catches one runs the pixels one by one again.
void CompiledExpression::RunLanes(const std::uint8_t* pixels, int count, std::uint8_t* results) const {
    using namespace expression;
    std::array<Lane, MaximumOperands> operands;
    std::array<bool, Lanes> fault{};
    Lane operand;
    int top = -1;
    const auto each = [count](auto step) {
        for (int lane = 0; lane < count; ++lane) step(lane);
    };
    for (const Instruction& instruction : program_) {
        const bool fromStack = instruction.source == Source::Stack;
        switch (instruction.source) {
            case Source::Stack: break;
            case Source::Variable: {
                const int byte = 2 - static_cast<int>(instruction.variable);
                each([&](int lane) { operand[lane] = pixels[3 * lane + byte]; });
                break;
            }
            case Source::Constant: operand.fill(instruction.constant); break;
            case Source::Table: {
                const Table& table = tables_[instruction.table];
                std::array<int, 2> bytes{};  // where the index's digits are in a pixel
                for (std::size_t digit = 0; digit < table.variables.size(); ++digit)
                    bytes[digit] = 2 - static_cast<int>(table.variables[digit]);
                const int digits = static_cast<int>(table.variables.size());
                each([&](int lane) {
                    const std::uint8_t* pixel = pixels + 3 * lane;
                    const std::size_t index = digits == 0   ? 0
                                              : digits == 1 ? pixel[bytes[0]]
                                                            : pixel[bytes[0]] | std::size_t{pixel[bytes[1]]} << 8;
                    if (table.outcomes[index] == Table::Outcome::Value) {
                        operand[lane] = table.values[index];
                    } else {
                        bool faulted = false;
                        operand[lane] = Look(table, PixelValues(pixel), faulted);
                        fault[lane] = fault[lane] || faulted;
                    }
                });
                break;
            }
        }
        const Lane& right = IsBinary(instruction.operation) && fromStack ? operands[top--] : operand;
        Lane& target = instruction.operation == Operation::Push ? operands[++top] : operands[top];
        const auto faultable = [&](int lane, std::optional<long double> result) {
            fault[lane] = fault[lane] || !result;
            target[lane] = result.value_or(0);
        };
        switch (instruction.operation) {
            case Operation::Push: each([&](int lane) { target[lane] = right[lane]; }); break;
            case Operation::Add: each([&](int lane) { target[lane] = Sum(target[lane], right[lane]); }); break;
            case Operation::Subtract:
                each([&](int lane) { target[lane] = Difference(target[lane], right[lane]); });
                break;
            case Operation::Multiply: each([&](int lane) { target[lane] = Product(target[lane], right[lane]); }); break;
            case Operation::Divide:
                each([&](int lane) { faultable(lane, Quotient(target[lane], right[lane])); });
                break;
            case Operation::Power: each([&](int lane) { faultable(lane, Power(target[lane], right[lane])); }); break;
            case Operation::Negate: each([&](int lane) { target[lane] = -target[lane]; }); break;
            case Operation::Function:
                WithFunction(instruction.function, [&](auto function) {
                    each([&](int lane) { faultable(lane, Apply(function, target[lane])); });
                });
                break;
        }
    }
    each([&](int lane) { results[lane] = fault[lane] ? 0 : ChannelByte(operands[0][lane]); });
}

void CompiledExpression::EvaluateRow(const std::uint8_t* row, int width, std::uint8_t* results) const {
    for (int first = 0; first < width; first += Lanes) {
        const int count = std::min(Lanes, width - first);
        const std::uint8_t* pixels = row + std::size_t{3} * static_cast<std::size_t>(first);
        try {
            RunLanes(pixels, count, results + first);
        } catch (const Error&) {
            for (int lane = 0; lane < count; ++lane) results[first + lane] = Evaluate(PixelValues(pixels + 3 * lane));
        }
    }
}

std::size_t CompiledExpression::TableEntries() const {
    std::size_t entries = 0;
    for (const Table& table : tables_) entries += table.values.size();
    return entries;
}

std::uint8_t CompiledExpression::Evaluate(const std::array<std::uint8_t, VariableCount>& values) const {
    bool fault = false;
    const long double result = Run(program_, values, fault);
    return fault ? 0 : ChannelByte(result);
}

}  // namespace quorvane
