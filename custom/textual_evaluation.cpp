/*
 * Carries out the textual path for one pixel: SubstituteVariables rewrites the expression once per
 * channel, and EvaluateTextually passes the result to the caller's parser and turns its
 * ResultValue into a channel byte.
 */
#include "custom/textual_evaluation.h"

#include "custom/variable_template.h"

namespace quorvane {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view name, std::uint8_t value) {
    const std::string digits = std::to_string(value);
    std::string result;
    result.reserve(text.size() + 2 * digits.size());
    std::size_t start = 0;
    // Each search restarts just after the name it replaced, so matches never overlap: with value
    // 7, "R1R1" becomes "77".
    for (std::size_t found = text.find(name); found != std::string_view::npos; found = text.find(name, start)) {
        result.append(text, start, found - start);
        result += digits;
        start = found + name.size();
    }
    result.append(text, start);
    return result;
}

}  // namespace

std::string SubstituteVariables(std::string_view expression, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const auto [redName, greenName, blueName] = VariableNames;
    return ReplaceAll(ReplaceAll(ReplaceAll(expression, redName, red), greenName, green), blueName, blue);
}

std::uint8_t EvaluateTextually(TMathParser& parser, std::string_view expression, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue) {
    // Overwrites the parser's text, so one parser can serve pixel after pixel; the byte comes from
    // the ResultValue that this Evaluate leaves.
    parser.ParseString = SubstituteVariables(expression, red, green, blue);
    parser.Evaluate();
    return ChannelByte(parser.ResultValue);
}

}  // namespace quorvane
