/*
 * Builds random expression texts for testing the expression parser. Next chooses a plain
 * expression, one wrapped in many parentheses, or one that Mutated has damaged by inserting or
 * deleting small pieces. Expression and Operand call each other and pass a depth that drops by one
 * at each step, which keeps the text bounded. Numeral supplies literal numbers from a fixed list.
 */
#include "custom/expression_generator.h"

#include <algorithm>

namespace quorvane::testing {

std::string ExpressionGenerator::Numeral() {
    // Covers the numeral forms the scanner must handle: no digit before or after the point,
    // exponents in both letter cases with and without a sign, very large and very small exponents,
    // and more digits than a long double holds.
    static const char* const numerals[] = {
        "0",      "1",      "2",       "3",     "7",    "10",     "100",   "255",    "0.5",
        ".5",     "5.",     "2.5",     "0.299", "1E3",  "1e-3",   "2E+2",  "1E4000", "1E-4000",
        "1E4931", "1E4932", "3E-4951", "1E9",   "9E18", "1E2466", "11356", "1.5E1",  "12345678901234567890123"};
    return Pick(numerals);
}

std::string ExpressionGenerator::Operand(int depth) {
    static const char* const variables[] = {"R1", "G1", "B1"};
    static const char* const functions[] = {"ABS", "ATAN",  "COS", "EXP",  "LN",  "ROUND", "SIN", "SQRT",
                                            "SQR", "TRUNC", "sin", "Sqrt", "exp", "round", "ln"};
    // At depth zero or below only choices 0 and 1 can come up, and both are leaves, so the
    // recursion ends there. Above it, grouping, function calls and the unary minus (choice 4, the
    // default) join in.
    const int choice = Below(depth <= 0 ? 2 : 5);
    switch (choice) {
        case 0: return Pick(variables);
        // One leaf in three becomes a numeral; the rest are variables.
        case 1: return Below(3) == 0 ? Numeral() : Pick(variables);
        case 2: return "(" + Expression(depth - 1) + ")";
        case 3: return std::string(Pick(functions)) + "(" + Expression(depth - 1) + ")";
        default: return "-" + Operand(depth - 1);
    }
}

std::string ExpressionGenerator::Expression(int depth) {
    // "+", "-" and "*" are listed twice, so each is drawn twice as often as "/" or "^".
    static const char* const operators[] = {"+", "-", "*", "/", "^", "+", "-", "*"};
    std::string text = Operand(depth);
    const int more = Below(depth <= 0 ? 2 : 3);
    for (int i = 0; i < more; ++i) {
        text += Below(8) == 0 ? " " : "";
        text += Pick(operators);
        text += Operand(depth - 1);
    }
    return text;
}

std::string ExpressionGenerator::Mutated(std::string text) {
    static const char* const pieces[] = {"R1", "G1", "B1", "R", "G", "B", "1", "2", "E", "e",  "E+", ".",
                                         "r1", "g1", "_",  " ", "(", ")", "!", "+", "-", "\t", "X",  "12"};
    const int edits = 1 + Below(3);
    for (int i = 0; i < edits; ++i) {
        // The position runs from 0 to the length inclusive, so an insertion can also append.
        std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1));
        // Half the edits go right before or after a variable, where the
        // substitution's digits meet what is written next to them.
        const std::size_t variable = text.find_first_of("RGB", at);
        if (Below(2) == 0 && variable != std::string::npos) at = variable + 2 * static_cast<std::size_t>(Below(2));
        // A variable near the end plus 2 can pass the length by one; this brings the position
        // back.
        at = std::min(at, text.size());
        // Two outcomes in three insert a piece and the third deletes one character. A deletion at
        // the end leaves the text unchanged.
        switch (Below(3)) {
            case 0:
            case 1: text.insert(at, Pick(pieces)); break;
            default:
                if (at < text.size()) text.erase(at, 1);
                break;
        }
    }
    return text;
}

std::string ExpressionGenerator::Next() {
    // Of ten outcomes, one builds the deep nesting, three build a mutated depth-2 expression and
    // six a plain expression of depth 1 to 3.
    switch (Below(10)) {
        case 0: {
            // Nesting around the parser's stack limit.
            const int levels = 10 + Below(5);
            std::string text = Expression(1);
            for (int i = 0; i < levels; ++i) text = "(" + text + ")";
            return text;
        }
        case 1:
        case 2:
        case 3: return Mutated(Expression(2));
        default: return Expression(1 + Below(3));
    }
}

}  // namespace quorvane::testing
