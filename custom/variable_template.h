// Where the custom filter's variables stand in an expression, and whether
// writing their values there always gives the same tokens.
//
// The textual substitution (custom/textual_evaluation.h) inserts a value's
// digits wherever "R1", "G1" or "B1" stood. When every such place is bounded
// on both sides by an operator, a space or the end of the text, the inserted
// digits always form one numeral of their own and the rest of the text scans
// the same whatever the values: the expression is then "clean", and it can be
// parsed once for all pixels. Otherwise digits may join a neighbouring
// numeral or name ('R12', '2R1', 'XR1', 'R1G1', '1E+R1') or complete a later
// variable's name ('GR1'), and only the text itself tells what it means.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

enum class Variable : std::uint8_t { Red, Green, Blue };
inline constexpr int VariableCount = 3;

// The names the substitution replaces, in the order of its steps.
inline constexpr std::array<std::string_view, VariableCount> VariableNames = {"R1", "G1", "B1"};

// The variable written exactly so ("R1", not "r1"), if any.
std::optional<Variable> VariableNamed(std::string_view name);

struct VariableTemplate {
    // Every occurrence of a variable, as the three substitution steps find
    // them, stands alone: the substitution replaces the same places for every
    // pixel, each becomes one numeral of its own, and the substituted text
    // scans into the same tokens as the expression itself does when the
    // parser knows the variables' names (each name one Number token).
    bool clean = false;
    // The variables whose values the substituted text may depend on: exactly
    // those that occur when clean, a safe superset otherwise.
    std::array<bool, VariableCount> uses{};
};

VariableTemplate AnalyseVariables(std::string_view expression);

}  // namespace quorvane
